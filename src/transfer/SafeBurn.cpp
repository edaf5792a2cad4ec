#include "SafeBurn.h"

#include "common/Clock.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

SafeBurn::SafeBurn(EcuProtocol &protocol, Clock &clock, QString backupFolder)
    : m_protocol(protocol), m_clock(clock), m_backupFolder(std::move(backupFolder))
{
}

QString SafeBurn::defaultBackupFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/backups");
}

QString SafeBurn::backupFileName(const QDateTime &moment, const EcuIdentity &identity)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString id = identity.ecuId.trimmed();
    id.replace(unsafe, QStringLiteral("_"));
    if (id.isEmpty())
        id = QStringLiteral("unknown");
    return moment.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_")) + id + QStringLiteral(".QVM");
}

QString SafeBurn::mapFileText(const QDateTime &moment, const EcuIdentity &identity,
                              const QByteArray &image)
{
    QString text =
        MapText::header(MapText::title(false), moment, false) + MapText::identityLines(identity);
    for (int n = 1; n <= MapText::blocks; ++n) {
        const QByteArray block = image.mid((n - 1) * MapText::blockSize, MapText::blockSize);
        int sum = 0;
        for (const char byte : block)
            sum += uchar(byte);
        text += MapText::blockSection(n, block, sum % 256, true);
    }
    return text + TextCodec::lineBreak;
}

bool SafeBurn::backUp(Result &result, MapText::Blocks &ecuMap)
{
    m_protocol.clearFailure();
    const EcuProtocol::MapRead read = m_protocol.readMap({}, {});
    if (m_protocol.failed() || !read.complete()) {
        result.backupProblem = m_protocol.failure()
                                   ? m_protocol.failure().describe()
                                   : QStringLiteral("the E.C.U.'s map could not be read");
        return false;
    }
    if (!read.allGood) {
        result.backupProblem = QStringLiteral("a block of the E.C.U.'s map came with a bad "
                                              "checksum");
        return false;
    }
    for (int n = 0; n < MapText::blocks; ++n)
        ecuMap[n] = read.image.mid(n * MapText::blockSize, MapText::blockSize);
    const QDateTime now = m_clock.now();
    // Two burns within a second keep both backups: the first may be the only copy of the map
    // the car came with.
    QString path = QDir(m_backupFolder).filePath(backupFileName(now, m_protocol.state().identity));
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = QDir(m_backupFolder)
                   .filePath(
                       backupFileName(now, m_protocol.state().identity)
                           .replace(QStringLiteral(".QVM"), QStringLiteral("_%1.QVM").arg(copy)));
    QString error;
    const QString text = mapFileText(now, m_protocol.state().identity, read.image);
    m_protocol.state().lastReadMap = text;
    if (!QDir().mkpath(m_backupFolder) || !TextCodec::writeFile(path, text, &error)) {
        result.backupProblem = QStringLiteral("the backup could not be written to %1 (%2)")
                                   .arg(QDir::toNativeSeparators(path),
                                        error.isEmpty() ? QStringLiteral("no folder") : error);
        return false;
    }
    result.backupPath = path;
    return true;
}

SafeBurn::Result SafeBurn::run(const MapText::Blocks &source, Delegate &delegate, bool backup)
{
    Result result;
    MapText::Blocks ecuMap;
    if (backup) {
        delegate.phaseChanged(Phase::Backup);
        const bool kept = backUp(result, ecuMap);
        if (m_protocol.failure().kind == TransferFailure::Kind::Cancelled ||
            m_protocol.failure().kind == TransferFailure::Kind::LineClosed) {
            result.failure = m_protocol.failure();
            result.outcome = result.failure.kind == TransferFailure::Kind::LineClosed
                                 ? Result::Outcome::Failed
                                 : Result::Outcome::NotBurned;
            return result;
        }
        delegate.phaseChanged(Phase::Review);
        if (kept) {
            result.difference = MapDifference::between(ecuMap, source);
            if (!delegate.confirmDifference(result.difference))
                return result;
        } else if (!delegate.burnWithoutBackup(result.backupProblem)) {
            return result;
        }
    }

    delegate.phaseChanged(Phase::Write);
    m_protocol.clearFailure();
    m_protocol.burnMap(source, [&delegate](int n, EcuProtocol::BurnStage stage) {
        delegate.burnProgress(n, stage);
    });
    delegate.phaseChanged(Phase::Verify);
    result.verify = m_protocol.verifyMap(
        source, [&delegate](int n, const BlockAnswer &answer) { delegate.verifyBlock(n, answer); });
    result.verifyCompared = !m_protocol.failed();
    result.failure = m_protocol.failure();
    if (result.failure)
        result.outcome = Result::Outcome::Failed;
    else if (!result.verify.allGood)
        result.outcome = Result::Outcome::VerifyFailed;
    else
        result.outcome = Result::Outcome::Burned;
    return result;
}

QString SafeBurn::Result::reason() const
{
    if (failure)
        return failure.describe();
    QStringList blocks;
    for (int n = 0; n < MapText::blocks; ++n)
        if (verify.firstDifference[n] >= 0)
            blocks << QStringLiteral("block %1 differs at byte %2")
                          .arg(n + 1)
                          .arg(verify.firstDifference[n] + 1);
    if (!blocks.isEmpty())
        return QStringLiteral("the read-back verify found that ") +
               blocks.join(QStringLiteral(", "));
    return QStringLiteral("the read-back verify got a block with a bad checksum");
}

QString SafeBurn::Result::failureMessage() const
{
    const QLatin1StringView br = TextCodec::lineBreak;
    const QString backup = backupPath.isEmpty()
                               ? QString()
                               : br + br +
                                     QStringLiteral("The map the E.C.U. held before is kept in ") +
                                     QDir::toNativeSeparators(backupPath) + u'.';
    if (!failure.insideBlock)
        return QStringLiteral("Programming FAIL: %1.").arg(reason()) + br + br +
               QStringLiteral("The E.C.U. may not hold the whole map: burn again before starting "
                              "the engine.") +
               backup;
    return (failure.byte >= 0
                ? QStringLiteral("The burn stopped inside block %1 at byte %2 of 256")
                      .arg(failure.block)
                      .arg(failure.byte + 1)
                : QStringLiteral("The burn stopped at the start of block %1").arg(failure.block)) +
           QStringLiteral(": %1.").arg(failure.describe()) + br + br +
           QStringLiteral("The E.C.U.'s map is now incomplete: do not start the engine with it.") +
           br + br +
           QStringLiteral("Switch the E.C.U. off and on, connect again and burn the map again. "
                          "Nothing more is sent to the E.C.U. on this connection: it would take "
                          "any byte as part of the block.") +
           backup;
}
