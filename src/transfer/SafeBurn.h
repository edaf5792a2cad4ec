#pragma once

#include "EcuProtocol.h"
#include "MapDifference.h"
#include "MapText.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class Clock;

// The one gate every road to the ECU's map memory passes (the maps and firmware windows, the
// map workshop through the maps window, the firmware window's mass erase, the command line).
// It decides what may be burned (eight whole blocks, none of them read bad), whether the ECU
// may take it now (the engine stopped, a type with map transfer), who said go (a person or an
// explicit yes, with or without a backup), which interruptions cancel (every one before the
// erase) and which are held (from the erase to the end of the verify), and one truthful
// outcome. The sequence: a backup of what the ECU holds, read (a block that did not come whole
// read again) and saved before anything is written; the difference report and the go-ahead;
// the line settled; the one point where the burn becomes started; then the erase, the eight
// blocks and the read-back verify of the protocol. Decisions and progress go to a delegate:
// the windows ask with dialogs, the command line on its terminal.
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
        // No screen showed the engine stopped (`why`): does a person say it is? (The default
        // is no.)
        virtual bool confirmEngineStopped(const QString & /*why*/) { return false; }
        // The ECU's map could not be read whole or kept as a backup: burn anyway? (Only a
        // person answers this one; the default is no.)
        virtual bool burnWithoutBackup(const QString &reason) = 0;
        // What the burn would change: go ahead?
        virtual bool confirmDifference(const MapDifference &difference) = 0;
        // No backup was asked for, so nothing shows what changes: go ahead?
        virtual bool confirmWithoutReport() = 0;
        // The whole map memory is to be erased: go ahead? (The default is no.)
        virtual bool confirmErase() { return false; }
        virtual void burnProgress(int /*block*/, EcuProtocol::BurnStage) {}
        virtual void verifyBlock(int /*block*/, const BlockAnswer &) {}
    };

    struct Result
    {
        enum class Outcome { Refused, NotBurned, Failed, VerifyFailed, Burned, Erased };
        Outcome outcome = Outcome::NotBurned;
        QString refusal;             // why the map, or the ECU now, may not be burned (Refused)
        bool ecuRefused = false;     // the refusal is the ECU's standing, not the map
        TransferFailure failure;     // a failed burn or backup read: what and where
        bool cancelled = false;      // an interruption stopped it before the erase
        bool backupDeclined = false; // no to burning without a whole backup
        bool ecuChanged = false;     // the erase went out: the ECU no longer holds its old map
        QString backupPath;          // the backup written, or empty
        QList<int> backupMissing;    // blocks (1..8) the backup does not hold whole
        QString backupProblem;       // why there is none, or why it is not whole
        EcuProtocol::Verify verify;
        bool verifyCompared = false; // the read-back was compared with the map
        MapDifference difference;
        // What the run learned of the map the ECU holds, for the caller to keep as the last
        // map read: the backup when it was read whole, then the verify's read-back after a
        // burn; empty when the ECU changed and what it holds is not known for sure. Nothing
        // when the run read nothing whole.
        std::optional<QString> ecuMapText;

        // Why the burn or its verify failed, in a tuner's words.
        QString reason() const;
        // The whole message of a failure: its first line what stopped where (on `device`,
        // when given), then what the ECU holds now and what to do, and where the backup is.
        QString failureMessage(const QString &device = {}) const;
        // Where the backup is, whole or partial; empty when none was written.
        QString backupLine() const;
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
    // The firmware window's mass erase through the same gate: the ECU's standing, a person's
    // go-ahead, the line settled and the same point of no return; Erased, or why not.
    Result erase(Delegate &delegate);

    // backups/ in the per-user data folder.
    static QString defaultBackupFolder();
    // "2026-12-13_14-05-22_QV-0001-SIM-0042.QVM": the moment and the ECU's identity, with
    // anything but letters, digits, "-" and "_" in the identity made "_"; a backup that is not
    // whole ends in "_partial".
    static QString backupFileName(const QDateTime &moment, const EcuIdentity &identity,
                                  bool partial = false);
    // The map text of a read as the maps window's save writes it (title, date, identity,
    // blocks with their checksum lines, a closing line break). `badBlocks`: the blocks (index
    // 0..7) that did not come whole, each with the checksum the ECU sent with it (-1: none
    // came), which get BAD checksum lines.
    static QString mapFileText(const QDateTime &moment, const EcuIdentity &identity,
                               const QByteArray &image, const QMap<int, int> &badBlocks = {});

private:
    enum class Backup { None, Partial, Whole };
    // Reads the ECU's map (a block that did not come whole asked for again, twice at most)
    // and keeps it as a file; the blocks read, the ones not whole among them. None: the read
    // was stopped or nothing came; Partial: kept with blocks missing, or not written.
    Backup backUp(Result &result, MapText::Blocks &ecuMap);
    // The identity for the backup, asked for again twice at most; false with the problem
    // said.
    bool backupIdentity(Result &result);
    // The ECU's standing allows a burn (or a person says the engine is stopped when it is
    // not known); false with the refusal in `result`.
    bool ecuAllows(Result &result, Delegate &delegate);
    // The line settled, then the one point where the burn becomes started; false (the result
    // says why) when the line has gone or an interruption came first.
    bool start(Result &result);
    // Ends a burn stopped before the erase: declined, cancelled, or failed with the ECU
    // unchanged.
    Result &stopped(Result &result, const TransferFailure &failure);
    // The interruption that stopped a burn, if any.
    TransferFailure interruption();

    EcuProtocol &m_protocol;
    Clock &m_clock;
    QString m_backupFolder;
};
