#pragma once

#include "EcuProtocol.h"
#include "MapDifference.h"
#include "MapText.h"

#include <QString>

class Clock;

// The burn every caller uses (the maps and firmware windows, the command line): a backup of
// what the ECU holds, read and saved before anything is written; the difference report and the
// operator's go-ahead; then the erase, the eight blocks and the read-back verify of the
// protocol. Decisions and progress go to a delegate: the windows ask with dialogs, the command
// line on its terminal. Once the erase has begun the burn is not cancelled: it ends, or it
// fails and says where.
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
        // The ECU's map could not be read or kept as a backup: burn anyway?
        virtual bool burnWithoutBackup(const QString &reason) = 0;
        // What the burn would change: go ahead?
        virtual bool confirmDifference(const MapDifference &difference) = 0;
        virtual void burnProgress(int /*block*/, EcuProtocol::BurnStage) {}
        virtual void verifyBlock(int /*block*/, const BlockAnswer &) {}
    };

    struct Result
    {
        enum class Outcome { Burned, NotBurned, Failed, VerifyFailed };
        Outcome outcome = Outcome::NotBurned;
        TransferFailure failure; // a failed burn: what and where
        QString backupPath;      // the backup written, or empty
        QString backupProblem;   // why there is none
        EcuProtocol::Verify verify;
        bool verifyCompared = false; // the read-back was compared with the map
        MapDifference difference;
        // Why the burn or its verify failed, in a tuner's words.
        QString reason() const;
        // The whole message of a failed burn: what stopped where, what it means for the ECU,
        // what to do, and where the backup is.
        QString failureMessage() const;
    };

    SafeBurn(EcuProtocol &protocol, Clock &clock, QString backupFolder = defaultBackupFolder());

    Result run(const MapText::Blocks &source, Delegate &delegate, bool backup = true);

    // backups/ in the per-user data folder.
    static QString defaultBackupFolder();
    // "2026-12-13_14-05-22_QV-0001-SIM-0042.QVM": the moment and the ECU's identity, with
    // anything but letters, digits, "-" and "_" in the identity made "_".
    static QString backupFileName(const QDateTime &moment, const EcuIdentity &identity);
    // The map text of a read as the maps window's save writes it (title, date, identity,
    // blocks with their checksum lines, a closing line break).
    static QString mapFileText(const QDateTime &moment, const EcuIdentity &identity,
                               const QByteArray &image);

private:
    // Reads the ECU's map and keeps it as a file; false (and the reason) when it could not.
    bool backUp(Result &result, MapText::Blocks &ecuMap);

    EcuProtocol &m_protocol;
    Clock &m_clock;
    QString m_backupFolder;
};
