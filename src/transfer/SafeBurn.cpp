/*
 * Implements the single gate to the ECU's map memory. run() checks the map text, the ECU's
 * standing and a person's word. It then optionally reads and saves a backup, with retries per
 * block, and asks the delegate to approve the difference. Next it settles the line, marks the burn
 * started, writes and verifies. erase() takes the same gate, minus the map and the backup. All
 * steps share the protocol's TransferState (standing, identity, cancel requests, burnWriting) and
 * its last failure. That failure is cleared before steps whose failure is read afterwards, so a
 * stale one cannot stop or mark them. The Result helpers then turn the outcome into messages for a
 * tuner.
 */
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

QString SafeBurn::backupFileName(const QDateTime &moment, const EcuIdentity &identity, bool partial)
{
    // Anything but letters, digits, "-" and "_" becomes "_". An identity " QV 01/A " trims to "QV
    // 01/A" and becomes "QV_01_A". One that is empty after trimming becomes "unknown".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString id = identity.ecuId.trimmed();
    id.replace(unsafe, QStringLiteral("_"));
    if (id.isEmpty())
        id = QStringLiteral("unknown");
    return moment.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss_")) + id +
           (partial ? QStringLiteral("_partial.QVM") : QStringLiteral(".QVM"));
}

QString SafeBurn::mapFileText(const QDateTime &moment, const EcuIdentity &identity,
                              const QByteArray &image, const QMap<int, int> &badBlocks)
{
    QString text =
        MapText::header(MapText::title(false), moment, false) + MapText::identityLines(identity);
    for (int n = 1; n <= MapText::blocks; ++n) {
        // Blocks are numbered 1..blocks in the text but sit at (n-1)*blockSize in the image. A
        // short image yields a short or empty block.
        const QByteArray block = image.mid((n - 1) * MapText::blockSize, MapText::blockSize);
        int sum = 0;
        for (const char byte : block)
            sum += uchar(byte);
        const bool bad = badBlocks.contains(n - 1);
        // A good block gets its own byte sum modulo 256: bytes 0xFF and 0x02 sum to 257, written
        // as 1. A bad block gets the checksum the ECU sent (-1 when none came) and is marked not
        // good.
        text += MapText::blockSection(n, block, bad ? badBlocks.value(n - 1) : sum % 256, !bad);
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
    // A text that does not parse is refused with the parser's own error as the reason.
    const std::optional<MapDocument> document = MapDocument::parse(mapText, &error);
    if (!document) {
        if (refusal)
            *refusal = error;
        return std::nullopt;
    }
    // The first block still holding values from a read with a bad checksum refuses the whole map,
    // and the refusal names that block.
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

namespace {

// "a bad checksum three times", "no answer, then a bad checksum".
QString triesText(const QStringList &tries)
{
    if (tries.isEmpty())
        return QString();
    // Two or more identical tries are shortened: ["a bad checksum", "a bad checksum"] gives "a bad
    // checksum twice". Any count above two is written "three times". Mixed tries are chained: "no
    // answer, then a bad checksum". A single try is given as it stands.
    if (tries.count(tries.first()) == tries.size() && tries.size() > 1)
        return tries.first() +
               (tries.size() == 2 ? QStringLiteral(" twice") : QStringLiteral(" three times"));
    return tries.join(QStringLiteral(", then "));
}

bool stoppedTheRead(const TransferFailure &failure)
{
    // Only a closed line or a cancellation ends the backup read. Other failures only mark a block
    // as not whole.
    return failure.kind == TransferFailure::Kind::LineClosed ||
           failure.kind == TransferFailure::Kind::Cancelled;
}

} // namespace

bool SafeBurn::backupIdentity(Result &result)
{
    int asked = 0;
    // The loop gives up early when the line has closed or a cancel is pending; another try could
    // not help.
    while (asked < EcuProtocol::readAttempts) {
        ++asked;
        if (m_protocol.readIdentity())
            return true;
        if (!m_protocol.line().isOpen() || m_protocol.state().cancelPending())
            break;
    }
    TransferFailure failure;
    failure.command = EcuCommand::identity;
    // Cancellation counts only while the line is open; a closed line is reported first.
    failure.kind = !m_protocol.line().isOpen()          ? TransferFailure::Kind::LineClosed
                   : m_protocol.state().cancelPending() ? TransferFailure::Kind::Cancelled
                                                        : TransferFailure::Kind::NoAnswer;
    result.failure = failure;
    result.backupProblem =
        failure.describe() +
        (failure.kind == TransferFailure::Kind::NoAnswer
             ? QStringLiteral(" (asked %1)")
                   .arg(asked == 3 ? QStringLiteral("three times") : QString::number(asked))
             : QString());
    return false;
}

SafeBurn::Backup SafeBurn::backUp(Result &result, MapText::Blocks &ecuMap)
{
    // A failure left over from an earlier operation would otherwise look like a stopped read at
    // the first block.
    m_protocol.clearFailure();
    if (!backupIdentity(result))
        return Backup::None;
    QMap<int, int> bad; // block index -> the ECU's checksum as received (-1: none came)
    QStringList problems;
    QByteArray image;
    // Becomes false after the first block with no answer at all. Later blocks are then not asked
    // for and get an empty answer.
    bool answering = true;
    for (int n = 1; n <= MapText::blocks; ++n) {
        QStringList tries;
        // One bit of line noise, or one byte lost, must not cost the only copy of the map the
        // car came with: the block is asked for again.
        const BlockAnswer answer =
            answering ? m_protocol.readMapBlockChecked(n, BlockPurpose::MapRead,
                                                       EcuProtocol::readAttempts, &tries)
                      : BlockAnswer();
        if (stoppedTheRead(m_protocol.failure())) {
            result.failure = m_protocol.failure();
            result.backupProblem = result.failure.describe();
            return Backup::None;
        }
        // A missing block is zero-filled so that every later block keeps its offset in the image.
        image += answer.received ? answer.data : QByteArray(MapText::blockSize, '\0');
        if (answer.received && answer.checksumGood)
            continue;
        // The map key is 0-based, but backupMissing and the problem text use 1-based numbers.
        bad.insert(n - 1, answer.received ? answer.checksum : -1);
        result.backupMissing << n;
        problems << (answering ? QStringLiteral("block %1 (%2)").arg(n).arg(triesText(tries))
                               : QStringLiteral("block %1 (not asked for)").arg(n));
        // An ECU that answered nothing three times is not asked for the rest.
        answering = answering && answer.received;
        // Cleared so that the stop check after the next block sees only that block's failure.
        m_protocol.clearFailure();
    }
    for (int n = 0; n < MapText::blocks; ++n)
        ecuMap[n] = image.mid(n * MapText::blockSize, MapText::blockSize);
    const QDateTime now = m_clock.now();
    const bool partial = !bad.isEmpty();
    const EcuIdentity &identity = m_protocol.state().identity;
    // Two burns within a second keep both backups: the first may be the only copy of the map
    // the car came with.
    QString path = QDir(m_backupFolder).filePath(backupFileName(now, identity, partial));
    // An existing name gets a copy number before ".QVM": "_2.QVM", then "_3.QVM", and so on. A
    // partial name becomes "..._partial_2.QVM".
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = QDir(m_backupFolder)
                   .filePath(
                       backupFileName(now, identity, partial)
                           .replace(QStringLiteral(".QVM"), QStringLiteral("_%1.QVM").arg(copy)));
    QString error;
    const QString text = mapFileText(now, identity, image, bad);
    // Only a whole read becomes the caller's last map read. A partial one would carry zero-filled
    // blocks.
    if (!partial)
        result.ecuMapText = text;
    const QString notWhole = QStringLiteral("the E.C.U.'s map did not come whole: ") +
                             problems.join(QStringLiteral("; "));
    // A whole read whose file could not be written is still reported as Partial, so run() asks
    // whether to burn without a backup.
    if (!QDir().mkpath(m_backupFolder) || !TextCodec::writeFile(path, text, &error)) {
        result.backupProblem = (partial ? notWhole + QStringLiteral("; and ") : QString()) +
                               QStringLiteral("the backup could not be written to %1 (%2)")
                                   .arg(QDir::toNativeSeparators(path),
                                        error.isEmpty() ? QStringLiteral("no folder") : error);
        return Backup::Partial;
    }
    result.backupPath = path;
    if (!partial)
        return Backup::Whole;
    result.backupProblem =
        notWhole + QStringLiteral(". The partial backup %1 keeps what came, marked BAD where it "
                                  "is not whole (it opens, but cannot be burned)")
                       .arg(QDir::toNativeSeparators(path));
    return Backup::Partial;
}

TransferFailure SafeBurn::interruption()
{
    TransferFailure cancel;
    // With no cancel pending, the failure returned is default-constructed.
    if (m_protocol.state().cancelPending())
        cancel.kind = TransferFailure::Kind::Cancelled;
    return cancel;
}

SafeBurn::Result &SafeBurn::stopped(Result &result, const TransferFailure &failure)
{
    result.failure = failure;
    result.cancelled = failure.kind == TransferFailure::Kind::Cancelled;
    // Failed only for a real failure that was not a cancellation. A decline, a cancel or an empty
    // failure gives NotBurned.
    result.outcome =
        failure && !result.cancelled ? Result::Outcome::Failed : Result::Outcome::NotBurned;
    return result;
}

bool SafeBurn::ecuAllows(Result &result, Delegate &delegate)
{
    const EcuStanding &standing = m_protocol.state().standing;
    // A person is asked only when the standing is not known. With a known standing, personSays
    // stays false and the rules decide alone.
    const bool personSays =
        !standing.known && delegate.confirmEngineStopped(MapTransferRules::unknownReason());
    // An empty refusal means the ECU may be burned now.
    result.refusal = MapTransferRules::refusal(standing, personSays);
    if (result.refusal.isEmpty())
        return true;
    result.ecuRefused = true;
    result.outcome = Result::Outcome::Refused;
    return false;
}

bool SafeBurn::start(Result &result)
{
    m_protocol.clearFailure();
    // The PC speaks after the ECU has: the tail of a screen or of an answer given up would be
    // taken as an echo.
    m_protocol.settle();
    if (!m_protocol.line().isOpen()) {
        TransferFailure lost;
        lost.kind = TransferFailure::Kind::LineClosed;
        // The failure is tied to the arming command, with ecuChanged left false: nothing was sent.
        lost.command = EcuCommand::armEeprom;
        stopped(result, lost);
        return false;
    }
    // Every interruption that came before this point cancels; from here on they are held.
    if (!m_protocol.state().startBurn()) {
        stopped(result, interruption());
        return false;
    }
    return true;
}

SafeBurn::Result SafeBurn::run(const QString &mapText, Delegate &delegate, bool backup)
{
    Result result;
    // The parser's or the bad-block refusal goes straight into the result.
    const std::optional<MapText::Blocks> source = burnable(mapText, &result.refusal);
    if (!source) {
        result.outcome = Result::Outcome::Refused;
        return result;
    }
    if (!ecuAllows(result, delegate))
        return result;
    TransferState &state = m_protocol.state();
    if (backup) {
        delegate.phaseChanged(Phase::Backup);
        MapText::Blocks ecuMap;
        const Backup kept = backUp(result, ecuMap);
        if (stoppedTheRead(result.failure))
            return stopped(result, result.failure);
        // No-answer and checksum failures of the backup read are already in backupProblem. Kept in
        // result.failure, they would read as a failed burn.
        result.failure = {};
        if (state.cancelPending())
            return stopped(result, interruption());
        delegate.phaseChanged(Phase::Review);
        if (kept != Backup::Whole && !delegate.burnWithoutBackup(result.backupProblem)) {
            // A decline caused by a cancel counts as a cancellation, not as the person declining.
            result.backupDeclined = !state.cancelPending();
            return stopped(result, interruption());
        }
        // With no backup read at all there is nothing to compare, so no difference report is asked
        // for.
        if (kept != Backup::None) {
            QList<int> unknown;
            for (const int n : std::as_const(result.backupMissing))
                unknown << n - 1;
            result.difference = MapDifference::between(ecuMap, *source, unknown);
            if (!delegate.confirmDifference(result.difference))
                return stopped(result, interruption());
        }
    } else {
        delegate.phaseChanged(Phase::Review);
        if (!delegate.confirmWithoutReport())
            return stopped(result, interruption());
    }
    if (!start(result))
        return result;

    delegate.phaseChanged(Phase::Write);
    const bool written =
        m_protocol.burnMap(*source, [&delegate](int n, EcuProtocol::BurnStage stage) {
            delegate.burnProgress(n, stage);
        });
    // Only a failed first 193 keeps the erase from going out.
    const TransferFailure &burnFailure = m_protocol.failure();
    // The ECU counts as unchanged only when the failure was the arming command at block 0. Any
    // other failure, or none, means the erase may have gone out.
    result.ecuChanged =
        !burnFailure || burnFailure.block != 0 || burnFailure.command != EcuCommand::armEeprom;
    if (written) {
        delegate.phaseChanged(Phase::Verify);
        result.verify =
            m_protocol.verifyMap(*source, [&delegate](int n, const BlockAnswer &answer) {
                delegate.verifyBlock(n, answer);
            });
        // Verify results count as compared only when the protocol reports no failure after the
        // read-back.
        result.verifyCompared = !m_protocol.failed();
    }
    // Cleared only after the write and the verify, so interruptions stay held through both.
    state.burnWriting = false;
    result.failure = m_protocol.failure();
    if (written && result.verify.allGood) {
        result.outcome = Result::Outcome::Burned;
        // What the ECU holds now, as it answered.
        QByteArray image;
        for (const QByteArray &block : result.verify.readBack)
            image += block;
        // On success, the last map read is rebuilt from what the ECU sent back in the verify, not
        // from the source text.
        result.ecuMapText = mapFileText(m_clock.now(), state.identity, image);
        return result;
    }
    // A write that completed but did not verify is VerifyFailed. A write that did not complete is
    // Failed.
    result.outcome = written ? Result::Outcome::VerifyFailed : Result::Outcome::Failed;
    // The map read before the burn is no longer what the ECU holds, and what it holds now is
    // not known for sure.
    if (result.ecuChanged)
        result.ecuMapText = QString();
    return result;
}

SafeBurn::Result SafeBurn::erase(Delegate &delegate)
{
    Result result;
    if (!ecuAllows(result, delegate))
        return result;
    if (!delegate.confirmErase())
        return stopped(result, interruption());
    if (!start(result))
        return result;
    // Arming and erasing are sent as two commands. The ECU counts as changed unless the failure
    // lies in the arming command.
    m_protocol.command(EcuCommand::armEeprom);
    m_protocol.command(EcuCommand::eraseMaps);
    m_protocol.state().burnWriting = false;
    result.failure = m_protocol.failure();
    result.ecuChanged = !result.failure || result.failure.command != EcuCommand::armEeprom;
    result.outcome = result.failure ? Result::Outcome::Failed : Result::Outcome::Erased;
    // The map read before is no longer what the ECU holds.
    if (result.ecuChanged)
        result.ecuMapText = QString();
    return result;
}

QString SafeBurn::Result::reason() const
{
    // An unread block is reported before any failure or difference, using its retry history when
    // there is one.
    if (verify.unread)
        return QStringLiteral("block %1 could not be read back whole (%2)")
            .arg(verify.unread)
            .arg(verify.unreadProblems.isEmpty() ? failure.what()
                                                 : triesText(verify.unreadProblems));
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
    return QStringLiteral("the read-back verify failed");
}

QString SafeBurn::Result::backupLine() const
{
    if (backupPath.isEmpty())
        return QString();
    const QString path = QDir::toNativeSeparators(backupPath);
    if (backupMissing.isEmpty())
        return QStringLiteral("The map the E.C.U. held before is kept in %1.").arg(path);
    QStringList blocks;
    // backupMissing already holds 1-based numbers, so they are listed as they stand.
    for (const int n : backupMissing)
        blocks << QString::number(n);
    return QStringLiteral("The partial backup %1 holds the map the E.C.U. held before without "
                          "block %2 (not read whole): it cannot be burned back as it is.")
        .arg(path, blocks.join(QStringLiteral(", ")));
}

QString SafeBurn::Result::failureMessage(const QString &device) const
{
    const QLatin1StringView br = TextCodec::lineBreak;
    const QString on = device.isEmpty() ? QString() : QStringLiteral(" on ") + device;
    QString first, now;
    // The order of the branches decides the message. A verify failure comes first; next an ECU
    // that was never changed; then a stop inside a block, before block 1, and finally between
    // blocks.
    if (outcome == Outcome::VerifyFailed) {
        first = QStringLiteral("Programming FAIL%1: %2.").arg(on, reason());
        now = verify.unread
                  ? QStringLiteral("Every block was written, but not every one could be checked: "
                                   "read the E.C.U.'s map or burn again before starting the "
                                   "engine.")
                  : QStringLiteral("The E.C.U. does not hold this map: burn again before starting "
                                   "the engine.");
    } else if (!ecuChanged) {
        first = QStringLiteral("Programming FAIL%1: %2.").arg(on, reason());
        now = QStringLiteral("Nothing was erased: the E.C.U. still holds the map it held before.");
    } else if (failure.insideBlock) {
        first = QStringLiteral("Programming FAIL%1: the burn stopped %2 (%3).")
                    .arg(on, failure.where(), failure.what());
        now = QStringLiteral("The E.C.U.'s map is incomplete: do not start the engine with it. "
                             "Switch the E.C.U. off and on, connect again and burn again; nothing "
                             "more is sent to the E.C.U. on this connection.");
    } else if (failure.block == 0) {
        first = QStringLiteral("Programming FAIL%1: the burn stopped %2, before block 1 (%3).")
                    .arg(on, failure.where(), failure.what());
        now = QStringLiteral("The E.C.U.'s map may have been erased: burn again before starting "
                             "the engine.");
    } else {
        // Between blocks: the ECU is not waiting for data, but the blocks from this one on
        // may not hold the map.
        first = QStringLiteral("Programming FAIL%1: the burn stopped %2 (%3).")
                    .arg(on, failure.where(), failure.what());
        now = QStringLiteral("The E.C.U.'s map may be incomplete from block %1 on: burn again "
                             "before starting the engine.")
                  .arg(failure.block);
    }
    const QString backup = backupLine();
    // The backup line is added only when a backup file was written.
    return first + br + now + (backup.isEmpty() ? QString() : br + backup);
}
