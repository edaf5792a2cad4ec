#pragma once

#include "EcuProtocol.h"
#include "MapDifference.h"
#include "MapText.h"

#include <QList>
#include <QString>

#include <optional>

class Clock;

// The one gate every road to the ECU's map memory passes (the maps and firmware windows, the
// map workshop through the maps window, the command line). It decides what may be burned
// (eight whole blocks, none of them read bad), who said go (a person or an explicit yes, with
// or without a backup), which interruptions cancel (before the erase) and which are held
// (from the erase to the end of the verify), and one truthful outcome. The sequence: a backup
// of what the ECU holds, read (a bad block read again) and saved before anything is written;
// the difference report and the go-ahead; the line settled; then the erase, the eight blocks
// and the read-back verify of the protocol. Decisions and progress go to a delegate: the
// windows ask with dialogs, the command line on its terminal.
class SafeBurn
{
public:
    // Backup and Review come before anything is written; from Write on the ECU is changing.
    enum class Phase { Backup, Review, Write, Verify };

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void phaseChanged(Phase) {}
        // The ECU's map could not be read whole or kept as a backup: burn anyway? (Only a
        // person answers this one; the default is no.)
        virtual bool burnWithoutBackup(const QString &reason) = 0;
        // What the burn would change: go ahead?
        virtual bool confirmDifference(const MapDifference &difference) = 0;
        // No backup was asked for, so nothing shows what changes: go ahead?
        virtual bool confirmWithoutReport() = 0;
        virtual void burnProgress(int /*block*/, EcuProtocol::BurnStage) {}
        virtual void verifyBlock(int /*block*/, const BlockAnswer &) {}
    };

    struct Result
    {
        enum class Outcome { Refused, NotBurned, Failed, VerifyFailed, Burned };
        Outcome outcome = Outcome::NotBurned;
        QString refusal;         // why the map may not be burned (Refused)
        TransferFailure failure; // a failed burn or backup read: what and where
        bool cancelled = false;  // an interruption stopped it before the erase
        bool ecuChanged = false; // the erase went out: the ECU no longer holds its old map
        QString backupPath;      // the backup written, or empty
        QString backupProblem;   // why there is none, or why it is not whole
        EcuProtocol::Verify verify;
        bool verifyCompared = false; // the read-back was compared with the map
        MapDifference difference;
        // What the run learned of the map the ECU holds, for the caller to keep as the last
        // map read: the backup when it was read whole, then the verify's read-back after a
        // burn; empty when a failed burn changed the ECU and what it holds is not known.
        // Nothing when the run read nothing whole.
        std::optional<QString> ecuMapText;
        // Why the burn or its verify failed, in a tuner's words.
        QString reason() const;
        // The whole message of a failure: what stopped where, what the ECU holds now, what to
        // do, and where the backup is.
        QString failureMessage() const;
    };

    // The eight blocks of a map text that may be burned, or nothing with the reason (naming
    // the block): every block parses, and none holds values of a read whose checksum failed.
    static std::optional<MapText::Blocks> burnable(const QString &mapText,
                                                   QString *refusal = nullptr);
    // What a window says of a refused map.
    static QString refusedMessage(const QString &refusal);

    SafeBurn(EcuProtocol &protocol, Clock &clock, QString backupFolder = defaultBackupFolder());

    // `backup` false skips the backup and the difference report, not the go-ahead.
    Result run(const QString &mapText, Delegate &delegate, bool backup = true);

    // backups/ in the per-user data folder.
    static QString defaultBackupFolder();
    // "2026-12-13_14-05-22_QV-0001-SIM-0042.QVM": the moment and the ECU's identity, with
    // anything but letters, digits, "-" and "_" in the identity made "_".
    static QString backupFileName(const QDateTime &moment, const EcuIdentity &identity);
    // The map text of a read as the maps window's save writes it (title, date, identity,
    // blocks with their checksum lines, a closing line break).
    // A block whose index is in `badBlocks` (0..7) gets a BAD checksum line.
    static QString mapFileText(const QDateTime &moment, const EcuIdentity &identity,
                               const QByteArray &image, const QList<int> &badBlocks = {});

private:
    enum class Backup { None, Incomplete, Whole };
    // Reads the ECU's map (a bad block read again, twice at most) and keeps it as a file; the
    // map read, when it came; Incomplete: kept with a block still bad, or not written.
    Backup backUp(Result &result, MapText::Blocks &ecuMap);
    // Ends a burn stopped before the erase: declined, cancelled, or failed with the ECU
    // unchanged.
    static Result &stopped(Result &result, const TransferFailure &failure);

    EcuProtocol &m_protocol;
    Clock &m_clock;
    QString m_backupFolder;
};
