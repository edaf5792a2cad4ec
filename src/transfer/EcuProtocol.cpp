/*
 * Carries out transfer mode's byte exchanges on one serial line and builds the map read, burn,
 * verify and flash-page operations from them. Each primitive empties the input, sets how many
 * bytes it expects, writes its byte and polls through waitFor until exactly that many bytes wait,
 * the line closes or a cancel is pending. The first failure goes into m_failure through fail() or
 * failChecksum(). After that, command, readBlock and writeBlock return at once without writing, so
 * a chain of calls after a failure sends nothing more. The operations set m_block and
 * m_insideBlock around their exchanges only so that the failure record can say where it stopped.
 */
#include "EcuProtocol.h"

#include "common/Wait.h"
#include "link/SerialLine.h"

// A null observer becomes the object's own Silent, whose hooks keep the empty defaults, so every
// hook call below goes through m_observer with no null test.
EcuProtocol::EcuProtocol(SerialLine &line, TransferState &state, ProtocolObserver *observer)
    : m_line(line), m_state(state), m_observer(observer ? observer : &m_silent)
{
}

void EcuProtocol::clearFailure()
{
    // A default record has Kind::None, so failed() turns false and the next exchange may write
    // again.
    m_failure = {};
}

void EcuProtocol::failChecksum(int code, int block)
{
    // Only the first failure is kept. A checksum record names the given block but no byte and no
    // insideBlock, and unlike fail() it never holds the line's writes.
    if (!m_failure)
        m_failure = {TransferFailure::Kind::BadChecksum, code, block, -1, false};
}

void EcuProtocol::fail(TransferFailure::Kind kind, int code, int byte, int expected)
{
    // An earlier failure stays the one reported; a later call leaves the record as it is.
    if (!m_failure) {
        m_failure = {kind, code, m_block, byte, m_insideBlock};
        // When an answer of a known size was awaited, the bytes waiting at this moment are kept as
        // received: a wait for 258 that ended with 257 waiting gives what() its "only 257 of the
        // 258" text.
        if (expected > 0 && m_line.isOpen()) {
            m_failure.received = int(m_line.bytesWaiting());
            m_failure.expected = expected;
        }
    }
    // Writes are held on every call made inside a block, even when an earlier failure is the one
    // recorded.
    if (m_insideBlock && m_line.isOpen())
        m_line.holdWrites();
}

bool TransferFailure::whileReading() const
{
    // Codes 225 to 232 are the read requests of blocks 1 to 8, from readMapBlock(n) = 224 + n.
    return command == EcuCommand::identity ||
           (command >= EcuCommand::readMapBlock(1) && command <= EcuCommand::readMapBlock(8));
}

QString TransferFailure::where() const
{
    // The tests run in order and the first that fits wins: the identity request, a block read, a
    // stop inside or at the start of a block (writeBlock records command 0), a write command
    // 241..248, then any other command made while m_block names a block, which in burnMap is the
    // arm and commit pair after the data.
    if (command == EcuCommand::identity)
        return QStringLiteral("asking for the E.C.U.'s identity");
    if (whileReading())
        return QStringLiteral("reading block %1").arg(block);
    // byte is zero-based, so a stop at byte 10 is shown as "byte 11 of 256".
    if (insideBlock || (command == 0 && block > 0))
        return byte >= 0
                   ? QStringLiteral("inside block %1 at byte %2 of 256").arg(block).arg(byte + 1)
                   : QStringLiteral("at the start of block %1").arg(block);
    if (command >= EcuCommand::writeMapBlock(1) && command <= EcuCommand::writeMapBlock(8))
        return QStringLiteral("before writing block %1").arg(block);
    if (block > 0)
        return QStringLiteral("keeping block %1 (after its 256 bytes)").arg(block);
    // burnMap sends the erase pair with m_block at 0, so that failure reaches this line and not
    // the block case above.
    if (command == EcuCommand::armEeprom || command == EcuCommand::eraseMaps)
        return QStringLiteral("erasing the map memory");
    return QStringLiteral("command %1").arg(command);
}

QString TransferFailure::what() const
{
    switch (kind) {
    case Kind::NoAnswer:
        // received counts the bytes waiting when fail() ran; a received of 0, or one equal to
        // expected, falls through to the plain no-answer text.
        if (received > 0 && received < expected)
            return QStringLiteral("only %1 of the %2 bytes of the answer came")
                .arg(received)
                .arg(expected);
        // waitFor wants the count exactly, so an answer that grew past it ends as a time-out with
        // more bytes than expected.
        if (received > expected && expected > 0)
            return QStringLiteral("%1 bytes came where the answer has %2")
                .arg(received)
                .arg(expected);
        return QStringLiteral("the E.C.U. did not answer");
    case Kind::WrongEcho:
        return QStringLiteral("the E.C.U. echoed a different byte");
    case Kind::LineClosed:
        return QStringLiteral("the connection to the E.C.U. was lost");
    case Kind::Cancelled:
        return QStringLiteral("cancelled");
    case Kind::BadChecksum:
        return QStringLiteral("the checksum did not match the data");
    case Kind::None:
        break;
    }
    return QString();
}

QString TransferFailure::describe() const
{
    // Empty when nothing failed.
    return *this ? where() + QStringLiteral(": ") + what() : QString();
}

void EcuProtocol::discardInput()
{
    // The input length is set to 0 before the read and the bytes read are dropped, so nothing left
    // from an earlier exchange is taken as the next answer.
    m_line.setInputLength(0);
    m_line.read();
}

void EcuProtocol::expectBytes(int count)
{
    // The read size and the receive threshold both follow the awaited answer's length.
    m_line.setInputLength(count);
    m_line.setReceiveThreshold(count);
}

bool EcuProtocol::waitFor(int count, int *polls)
{
    // The predicate also ends the wait on a closed line or a pending cancel, so neither uses up
    // the whole budget.
    const WaitResult result = waitUntil(
        [&] {
            return m_line.bytesWaiting() == count || !m_line.isOpen() || m_state.cancelPending();
        },
        pollBudget);
    if (polls)
        *polls = result.rounds;
    // Everything is checked again after the wait: a condition met on the last round still counts
    // as a time-out, and a wait ended by a close or a cancel is no success. Equality is exact, so
    // 259 bytes waiting for a 258-byte answer never meet it.
    return result.met && result.rounds < pollBudget && m_line.isOpen() &&
           !m_state.cancelPending() && m_line.bytesWaiting() == count;
}

namespace {

// Why a wait that ended without its answer ended.
TransferFailure::Kind missingAnswer(const SerialLine &line, TransferState &state)
{
    // A closed line is named before a cancel when both hold.
    if (!line.isOpen())
        return TransferFailure::Kind::LineClosed;
    return state.cancelPending() ? TransferFailure::Kind::Cancelled
                                 : TransferFailure::Kind::NoAnswer;
}

} // namespace

bool EcuProtocol::sendRaw(const QByteArray &bytes)
{
    // No failure is recorded and failed() is not consulted; the result is only the write's.
    return m_line.isOpen() && m_line.write(bytes);
}

bool EcuProtocol::command(int code, bool opensBlock)
{
    // The input is emptied and the expected count set before the failure test, so even a refused
    // command leaves the line expecting one byte.
    if (m_line.isOpen())
        discardInput();
    expectBytes(1);
    if (failed())
        return false;
    // A line lost while nothing waited is a failure like one lost in a wait, said where.
    if (!m_line.isOpen() || !m_line.write(QByteArray(1, char(code)))) {
        fail(TransferFailure::Kind::LineClosed, code);
        return false;
    }
    // Marked only once the byte is out: from here a lost echo may leave the ECU waiting for data,
    // and fail() then holds writes.
    if (opensBlock)
        m_insideBlock = true;
    int polls = 0;
    if (!waitFor(1, &polls)) {
        m_observer->commandTimedOut(code, m_line.bytesWaiting());
        fail(missingAnswer(m_line, m_state), code, -1, 1);
        return false;
    }
    const QByteArray taken = m_line.read();
    // The byte is taken unsigned so codes above 127 compare equal to their ints; an empty read
    // gives -1, which matches no code.
    const int echo = taken.isEmpty() ? -1 : uchar(taken.at(0));
    m_observer->commandEchoed(code, echo, polls);
    if (echo != code) {
        fail(TransferFailure::Kind::WrongEcho, code);
        return false;
    }
    return true;
}

BlockAnswer EcuProtocol::readBlock(int code, int dataBytes, BlockPurpose purpose)
{
    BlockAnswer answer;
    if (failed())
        return answer;
    if (!m_line.isOpen()) {
        // Lost while nothing waited: a failure like one lost in a wait, said where.
        m_observer->blockPortClosed();
        fail(TransferFailure::Kind::LineClosed, code);
        return answer;
    }
    // The answer is the data, one checksum byte and the echoed command, so 256 data bytes are
    // awaited as 258.
    discardInput();
    expectBytes(dataBytes + 2);
    // The write's result is not looked at; a byte that did not go out shows up as a time-out.
    m_line.write(QByteArray(1, char(code)));
    if (!waitFor(dataBytes + 2)) {
        m_observer->blockTimedOut(purpose, code, m_line.bytesWaiting());
        fail(missingAnswer(m_line, m_state), code, -1, dataBytes + 2);
        return answer;
    }
    const QByteArray bytes = m_line.read();
    answer.received = true;
    answer.data = bytes.left(dataBytes);
    for (const char byte : answer.data)
        answer.sum += uchar(byte);
    // The checksum sits at index dataBytes and the echo right after it; the echo is only stored,
    // never compared with code.
    answer.checksum = uchar(bytes.at(dataBytes));
    answer.echo = uchar(bytes.at(dataBytes + 1));
    // The checksum is the low byte of the unsigned sum: data summing to 33000 needs a checksum of
    // 232 (33000 - 128 × 256). A bad checksum is not recorded as a failure here; the callers
    // decide.
    answer.checksumGood = answer.sum % 256 == answer.checksum;
    m_observer->blockAnswered(purpose, code, answer);
    return answer;
}

bool EcuProtocol::writeBlock(const QByteArray &data)
{
    // On a closed line this is skipped, and the loop below records the close at byte 0.
    if (m_line.isOpen()) {
        discardInput();
        expectBytes(1);
    }
    if (failed())
        return false;
    int mostPolls = 0;
    // data must hold at least blockSize bytes. Each byte is written alone and its echo awaited
    // before the next, so a stop records the zero-based index a of the byte that failed.
    for (int a = 0; a < blockSize; ++a) {
        if (!m_line.isOpen()) {
            // Command 0 with m_block still set makes where() say "inside block n at byte a+1".
            fail(TransferFailure::Kind::LineClosed, 0, a);
            return false;
        }
        const char byte = data.at(a);
        if (!m_line.write(QByteArray(1, byte))) {
            fail(TransferFailure::Kind::LineClosed, 0, a);
            return false;
        }
        int polls = 0;
        if (!waitFor(1, &polls)) {
            m_observer->dataByteTimedOut(a, m_line.bytesWaiting());
            fail(missingAnswer(m_line, m_state), 0, a, 1);
            return false;
        }
        // Only the slowest echo's poll count is reported to the observer.
        mostPolls = qMax(mostPolls, polls);
        const QByteArray echo = m_line.read();
        if (echo.isEmpty() || echo.at(0) != byte) {
            // The ECU holds a byte the map does not: the burn has failed.
            m_observer->dataByteWrongEcho(a);
            fail(TransferFailure::Kind::WrongEcho, 0, a);
            return false;
        }
    }
    m_insideBlock = false; // the ECU has its 256 bytes
    m_observer->blockWritten(mostPolls);
    return true;
}

void EcuProtocol::settle()
{
    // Twenty byte times of ten bits each are 200 bit times: at 9600 baud that is about 20.8 ms,
    // while at 115200 it would be 1.7 ms and the 2 ms floor applies. qMax(1, ...) keeps a speed of
    // 0 from dividing by zero.
    const qint64 quietNs = qMax<qint64>(2000000, 200LL * 1000000000 / qMax(1, m_line.speed()));
    const qint64 start = waitClockNs();
    qint64 lastByte = start;
    waitUntil(
        [&] {
            if (!m_line.isOpen())
                return true;
            const qint64 now = waitClockNs();
            // Each byte that arrives is dropped and restarts the quiet period. The wait ends after
            // that quiet period or one second from the start, whichever comes first, or as soon as
            // the line closes.
            if (m_line.bytesWaiting() > 0) {
                discardInput();
                lastByte = now;
            }
            return now - lastByte >= quietNs || now - start >= 1000000000;
        },
        0);
}

bool EcuProtocol::readIdentity()
{
    if (!m_line.isOpen())
        return false;
    // The line is settled before the request so the tail of a screen still arriving is not counted
    // into the 51 bytes.
    settle();
    discardInput();
    expectBytes(EcuAnswer::identitySize);
    m_line.write(QByteArray(1, char(EcuCommand::identity)));
    m_observer->identityRequested();
    // A missing answer is not recorded as a failure here; readMap does that.
    if (!waitFor(EcuAnswer::identitySize)) {
        m_observer->identityTimedOut();
        return false;
    }
    const QByteArray answer = m_line.read();
    m_observer->identityAnswered();
    m_state.identity = identityOf(answer);
    return true;
}

EcuIdentity EcuProtocol::identityOf(const QByteArray &answer)
{
    const QString text = QString::fromLatin1(answer);
    // Latin-1 maps each byte to one character, so the fields are characters 0-15, 16-24, 25-32 and
    // 33-48; a shorter answer gives shorter or empty fields.
    return {text.mid(0, 16), text.mid(16, 9), text.mid(25, 8), text.mid(33, 16)};
}

std::optional<QByteArray> EcuProtocol::screenAnswer(char command)
{
    // Neither a closed line nor a time-out is recorded as a failure; the caller sees only nullopt.
    if (!m_line.isOpen())
        return std::nullopt;
    discardInput();
    expectBytes(EcuAnswer::screenSize);
    m_line.write(QByteArray(1, command));
    if (!waitFor(EcuAnswer::screenSize))
        return std::nullopt;
    return m_line.read();
}

EcuProtocol::MapRead
EcuProtocol::readMap(const std::function<void()> &onIdentity,
                     const std::function<void(int block, const BlockAnswer &)> &onBlock)
{
    MapRead read;
    read.identityReceived = readIdentity();
    // Recorded under the identity command so where() says it happened while asking for the
    // identity; the failure then keeps the block loop from running.
    if (!read.identityReceived && !failed())
        fail(missingAnswer(m_line, m_state), EcuCommand::identity);
    // onIdentity is called whether or not the identity came.
    if (onIdentity)
        onIdentity();
    for (int n = 1; n <= blocks && !failed(); ++n) {
        const BlockAnswer answer = readMapBlock(n);
        // Only an answer that did not come ends the loop. A bad checksum is still added to the
        // image and only clears allGood, so complete() can be true while allGood is false.
        if (!answer.received)
            break;
        read.image += answer.data;
        read.allGood = read.allGood && answer.checksumGood;
        if (onBlock)
            onBlock(n, answer);
    }
    return read;
}

BlockAnswer EcuProtocol::readMapBlock(int n)
{
    // m_block names the block only during the request, so a failure says "reading block n".
    m_block = n;
    BlockAnswer answer = readBlock(EcuCommand::readMapBlock(n), blockSize, BlockPurpose::MapRead);
    m_block = 0;
    return answer;
}

BlockAnswer EcuProtocol::readMapBlockChecked(int n, BlockPurpose purpose, int attempts,
                                             QStringList *problems)
{
    const int code = EcuCommand::readMapBlock(n);
    BlockAnswer last;
    // A failure from before the call ends it at once with an empty, not-received answer.
    if (failed())
        return last;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            // The rest of an answer given up must not be taken as the start of the next.
            clearFailure();
            settle();
        }
        m_block = n;
        const BlockAnswer answer = readBlock(code, blockSize, purpose);
        m_block = 0;
        // A block that came stays the answer returned even if a later attempt brings nothing.
        if (answer.received) {
            last = answer;
            if (answer.checksumGood)
                return answer;
            // readBlock records nothing for a bad checksum, so the record here is a BadChecksum
            // naming block n; it is cleared again if another attempt follows.
            failChecksum(code, n);
        }
        const TransferFailure::Kind kind = m_failure.kind;
        // A closed line or a cancel ends the asking without a problem entry, and its failure stays
        // recorded.
        if (kind == TransferFailure::Kind::LineClosed || kind == TransferFailure::Kind::Cancelled)
            break;
        // With three attempts where the first brings a bad checksum, the second nothing and the
        // third a good block, problems holds "a bad checksum" and the no-answer text, and the
        // third answer is returned with no failure left.
        if (problems)
            *problems << (kind == TransferFailure::Kind::BadChecksum
                              ? QStringLiteral("a bad checksum")
                              : m_failure.what());
    }
    return last;
}

bool EcuProtocol::burnMap(const MapBlocks &source,
                          const std::function<void(int block, BurnStage)> &progress)
{
    const auto report = [&progress](int n, BurnStage stage) {
        if (progress)
            progress(n, stage);
    };
    // The command results are not tested. Once one fails, every later command and writeBlock
    // returns at once without writing, so the rest of the sequence sends nothing and the return
    // reports the first failure.
    command(EcuCommand::armEeprom);
    command(EcuCommand::eraseMaps);
    for (int n = 1; n <= blocks; ++n) {
        const QByteArray &block = source[n - 1];
        // The block's data is placed at the start of the state's ioMemBuf before it is sent; each
        // source entry must hold blockSize bytes.
        m_state.ioMemBuf.replace(0, blockSize, block);
        report(n, BurnStage::Loaded);
        // m_block stays n through the arm and commit that follow, so a failure there is described
        // as keeping block n.
        m_block = n;
        // From the write command's byte on, the ECU may be waiting for this block's data.
        command(EcuCommand::writeMapBlock(n), true);
        writeBlock(block);
        // Cleared even after a failed write; fail() has already held the writes when the stop came
        // inside the block.
        m_insideBlock = false;
        // report runs for each stage of all eight blocks, whether or not a failure is recorded.
        report(n, BurnStage::Written);
        command(EcuCommand::armEeprom);
        command(EcuCommand::commitBlock);
        report(n, BurnStage::Committed);
    }
    m_block = 0;
    return !failed();
}

EcuProtocol::Verify
EcuProtocol::verifyMap(const MapBlocks &source,
                       const std::function<void(int block, const BlockAnswer &)> &onBlock)
{
    Verify verify;
    // -1 marks a block found equal; it also stays for blocks that were never compared.
    verify.firstDifference.fill(-1);
    for (int n = 1; n <= blocks && !failed(); ++n) {
        QStringList problems;
        // A bit of noise on the read-back is no reason to burn again: asked for again.
        const BlockAnswer answer =
            readMapBlockChecked(n, BlockPurpose::VerifyRead, readAttempts, &problems);
        if (answer.received && onBlock)
            onBlock(n, answer);
        // The first block that did not come whole with a good checksum ends the reading.
        // readMapBlockChecked left its failure recorded, so the comparison loop below does not
        // run.
        if (!answer.received || !answer.checksumGood) {
            verify.allGood = false;
            verify.unread = n;
            verify.unreadProblems = problems;
            break;
        }
        verify.readBack[n - 1] = answer.data;
    }
    for (int n = 1; n <= blocks && !failed(); ++n) {
        const QByteArray &burned = source[n - 1];
        const QByteArray &ecu = verify.readBack[n - 1];
        qsizetype i = 0;
        // i ends at the first index where the two differ or where either runs out: a difference at
        // index 17 stores 17, and a read-back shorter than the source counts as different at its
        // length.
        while (i < burned.size() && i < ecu.size() && burned.at(i) == ecu.at(i))
            ++i;
        if (i < burned.size()) {
            verify.firstDifference[n - 1] = int(i);
            verify.allGood = false;
        }
    }
    // A failure recorded during the reading makes the verify not good even when no block was
    // compared.
    verify.allGood = verify.allGood && !failed();
    return verify;
}

BlockAnswer EcuProtocol::readFlashPage(int page)
{
    // The address set-up is five echoed bytes: 250, the page selector 176 + page (181 for page 5),
    // 0, 31 and 32. A failed echo leaves a failure, after which the remaining commands and the
    // block request send nothing.
    for (int code : {EcuCommand::setAddress, EcuCommand::flashPageSelector(page), 0,
                     EcuCommand::addressEnd1, EcuCommand::addressEnd2})
        command(code);
    // The page comes as 1024 data bytes, its checksum and the echo, 1026 bytes in all.
    return readBlock(EcuCommand::readFlashBlock, EcuAnswer::flashBlockSize,
                     BlockPurpose::FlashRead);
}
