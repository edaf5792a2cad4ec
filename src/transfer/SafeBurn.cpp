#include "SafeBurn.h"

#include "common/Clock.h"
#include "common/TextCodec.h"
#include "link/SerialLine.h"
#include "maps/MapDocument.h"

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
                              const QByteArray &image, const QList<int> &badBlocks)
{
    QString text =
        MapText::header(MapText::title(false), moment, false) + MapText::identityLines(identity);
    for (int n = 1; n <= MapText::blocks; ++n) {
        const QByteArray block = image.mid((n - 1) * MapText::blockSize, MapText::blockSize);
        int sum = 0;
        for (const char byte : block)
            sum += uchar(byte);
        text += MapText::blockSection(n, block, sum % 256, !badBlocks.contains(n - 1));
    }
    return text + TextCodec::lineBreak;
}

QString SafeBurn::refusedMessage(const QString &refusal)
{
    return QStringLiteral("This map cannot be burned: %1.\r\nNothing was sent to the E.C.U.; its "
                          "memory is unchanged.")
        .arg(refusal);
}

std::optional<MapText::Blocks> SafeBurn::burnable(const QString &mapText, QString *refusal)
{
    QString error;
    const std::optional<MapDocument> document = MapDocument::parse(mapText, &error);
    if (!document) {
        if (refusal)
            *refusal = error;
        return std::nullopt;
    }
    for (int n = 1; n <= MapText::blocks; ++n)
        if (document->blockReadBad(n)) {
            if (refusal)
                *refusal = QStringLiteral("block %1 was read with a bad checksum and still holds "
                                          "values of that read (read the E.C.U. again, or set "
                                          "every value of the block)")
                               .arg(n);
            return std::nullopt;
        }
    return document->blocksOf();
}

SafeBurn::Backup SafeBurn::backUp(Result &result, MapText::Blocks &ecuMap)
{
    m_protocol.clearFailure();
    QList<int> bad; // block indexes 0..7
    EcuProtocol::MapRead read = m_protocol.readMap({}, [&bad](int n, const BlockAnswer &answer) {
        if (!answer.checksumGood)
            bad << n - 1;
    });
    if (m_protocol.failed() || !read.complete()) {
        result.backupProblem = m_protocol.failure()
                                   ? m_protocol.failure().describe()
                                   : QStringLiteral("the E.C.U.'s map could not be read");
        return Backup::None;
    }
    // One bit of line noise must not cost the only copy of the map the car came with: a bad
    // block is asked for again.
    for (qsizetype i = 0; i < bad.size() && !m_protocol.failed();) {
        const int n = bad.at(i) + 1;
        bool good = false;
        for (int attempt = 0; attempt < 2 && !good && !m_protocol.failed(); ++attempt) {
            const BlockAnswer again = m_protocol.readMapBlock(n);
            if (again.received && again.checksumGood) {
                read.image.replace((n - 1) * MapText::blockSize, MapText::blockSize, again.data);
                good = true;
            }
        }
        if (good)
            bad.removeAt(i);
        else
            ++i;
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
    const QString text = mapFileText(now, m_protocol.state().identity, read.image, bad);
    if (bad.isEmpty())
        result.ecuMapText = text;
    if (!QDir().mkpath(m_backupFolder) || !TextCodec::writeFile(path, text, &error)) {
        result.backupProblem = QStringLiteral("the backup could not be written to %1 (%2)")
                                   .arg(QDir::toNativeSeparators(path),
                                        error.isEmpty() ? QStringLiteral("no folder") : error);
        return Backup::Incomplete;
    }
    result.backupPath = path;
    if (bad.isEmpty())
        return Backup::Whole;
    QStringList blocks;
    for (const int index : bad)
        blocks << QString::number(index + 1);
    result.backupProblem =
        QStringLiteral("block %1 of the E.C.U.'s map came with a bad checksum three times; the "
                       "backup %2 keeps it marked BAD (it opens, but cannot be burned)")
            .arg(blocks.join(QStringLiteral(", ")), QDir::toNativeSeparators(path));
    return Backup::Incomplete;
}

SafeBurn::Result &SafeBurn::stopped(Result &result, const TransferFailure &failure)
{
    result.failure = failure;
    result.cancelled = failure.kind == TransferFailure::Kind::Cancelled;
    result.outcome =
        failure && !result.cancelled ? Result::Outcome::Failed : Result::Outcome::NotBurned;
    return result;
}

SafeBurn::Result SafeBurn::run(const QString &mapText, Delegate &delegate, bool backup)
{
    Result result;
    const std::optional<MapText::Blocks> source = burnable(mapText, &result.refusal);
    if (!source) {
        result.outcome = Result::Outcome::Refused;
        return result;
    }
    TransferState &state = m_protocol.state();
    const auto interrupted = [&state] {
        TransferFailure cancel;
        cancel.kind =
            state.cancelRequested ? TransferFailure::Kind::Cancelled : TransferFailure::Kind::None;
        return cancel;
    };
    if (backup) {
        delegate.phaseChanged(Phase::Backup);
        MapText::Blocks ecuMap;
        const Backup kept = backUp(result, ecuMap);
        const TransferFailure failure = m_protocol.failure();
        if (failure.kind == TransferFailure::Kind::Cancelled ||
            failure.kind == TransferFailure::Kind::LineClosed)
            return stopped(result, failure);
        if (state.cancelRequested)
            return stopped(result, interrupted());
        delegate.phaseChanged(Phase::Review);
        if (kept != Backup::Whole && !delegate.burnWithoutBackup(result.backupProblem))
            return stopped(result, interrupted());
        if (kept != Backup::None) {
            result.difference = MapDifference::between(ecuMap, *source);
            if (!delegate.confirmDifference(result.difference))
                return stopped(result, interrupted());
        }
    } else {
        delegate.phaseChanged(Phase::Review);
        if (!delegate.confirmWithoutReport())
            return stopped(result, interrupted());
    }
    if (state.cancelRequested)
        return stopped(result, interrupted());

    // From here on an interruption waits for the end: a block left half written is worse.
    state.burnWriting = true;
    delegate.phaseChanged(Phase::Write);
    m_protocol.clearFailure();
    // The tail of a screen or a late answer still on its way would be taken as an echo.
    m_protocol.settle();
    if (!m_protocol.line().isOpen()) {
        state.burnWriting = false;
        TransferFailure lost;
        lost.kind = TransferFailure::Kind::LineClosed;
        lost.command = EcuCommand::armEeprom;
        return stopped(result, lost);
    }
    m_protocol.burnMap(*source, [&delegate](int n, EcuProtocol::BurnStage stage) {
        delegate.burnProgress(n, stage);
    });
    // Only a failed first 193 keeps the erase from going out.
    const TransferFailure &burnFailure = m_protocol.failure();
    result.ecuChanged =
        !burnFailure || burnFailure.block != 0 || burnFailure.command != EcuCommand::armEeprom;
    delegate.phaseChanged(Phase::Verify);
    result.verify = m_protocol.verifyMap(*source, [&delegate](int n, const BlockAnswer &answer) {
        delegate.verifyBlock(n, answer);
    });
    state.burnWriting = false;
    result.verifyCompared = !m_protocol.failed();
    result.failure = m_protocol.failure();
    if (result.failure || !result.verify.allGood) {
        result.outcome = result.failure ? Result::Outcome::Failed : Result::Outcome::VerifyFailed;
        // The map read before the burn is no longer what the ECU holds, and what it holds now
        // is not known for sure.
        if (result.ecuChanged)
            result.ecuMapText = QString();
    } else {
        result.outcome = Result::Outcome::Burned;
        // What the ECU holds now, as it answered.
        QByteArray image;
        for (const QByteArray &block : result.verify.readBack)
            image += block;
        result.ecuMapText = mapFileText(m_clock.now(), state.identity, image);
    }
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
    if (!ecuChanged)
        return QStringLiteral("Programming FAIL: %1.").arg(reason()) + br + br +
               QStringLiteral("Nothing was erased: the E.C.U. still holds the map it held "
                              "before.") +
               backup;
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
