#include "EcuProtocol.h"

#include "common/Wait.h"
#include "link/SerialLine.h"

#include <QElapsedTimer>

EcuProtocol::EcuProtocol(SerialLine &line, TransferState &state, ProtocolObserver *observer)
    : m_line(line), m_state(state), m_observer(observer ? observer : &m_silent)
{
}

void EcuProtocol::clearFailure()
{
    m_failure = {};
}

void EcuProtocol::failChecksum(int code, int block)
{
    if (!m_failure)
        m_failure = {TransferFailure::Kind::BadChecksum, code, block, -1, false};
}

void EcuProtocol::fail(TransferFailure::Kind kind, int code, int byte)
{
    if (!m_failure)
        m_failure = {kind, code, m_block, byte, m_insideBlock};
    if (m_insideBlock && m_line.isOpen())
        m_line.holdWrites();
}

QString TransferFailure::describe() const
{
    QString where;
    if (command == EcuCommand::identity)
        where = QStringLiteral("asking for the E.C.U.'s identity");
    else if (command >= EcuCommand::readMapBlock(1) && command <= EcuCommand::readMapBlock(8))
        where = QStringLiteral("reading block %1").arg(block);
    else if (insideBlock || (command == 0 && block > 0))
        where = byte >= 0
                    ? QStringLiteral("writing block %1 at byte %2 of 256").arg(block).arg(byte + 1)
                    : QStringLiteral("starting to write block %1").arg(block);
    else if (block > 0)
        where = QStringLiteral("keeping block %1 (after its 256 bytes)").arg(block);
    else if (command == EcuCommand::armEeprom || command == EcuCommand::eraseMaps)
        where = QStringLiteral("erasing the map memory");
    else
        where = QStringLiteral("command %1").arg(command);
    switch (kind) {
    case Kind::NoAnswer:
        return where + QStringLiteral(": the E.C.U. did not answer");
    case Kind::WrongEcho:
        return where + QStringLiteral(": the E.C.U. echoed a different byte");
    case Kind::LineClosed:
        return where + QStringLiteral(": the connection to the E.C.U. was lost");
    case Kind::Cancelled:
        return where + QStringLiteral(": cancelled");
    case Kind::BadChecksum:
        return where + QStringLiteral(": the checksum did not match the data");
    case Kind::None:
        break;
    }
    return QString();
}

void EcuProtocol::discardInput()
{
    m_line.setInputLength(0);
    m_line.read();
}

void EcuProtocol::expectBytes(int count)
{
    m_line.setInputLength(count);
    m_line.setReceiveThreshold(count);
}

bool EcuProtocol::waitFor(int count, int *polls)
{
    const WaitResult result = waitUntil(
        [&] {
            return m_line.bytesWaiting() == count || !m_line.isOpen() || m_state.cancelRequested;
        },
        pollBudget);
    if (polls)
        *polls = result.rounds;
    return result.met && result.rounds < pollBudget && m_line.isOpen() &&
           !m_state.cancelRequested && m_line.bytesWaiting() == count;
}

namespace {

// Why a wait that ended without its answer ended.
TransferFailure::Kind missingAnswer(const SerialLine &line, const TransferState &state)
{
    if (!line.isOpen())
        return TransferFailure::Kind::LineClosed;
    return state.cancelRequested ? TransferFailure::Kind::Cancelled
                                 : TransferFailure::Kind::NoAnswer;
}

} // namespace

bool EcuProtocol::sendRaw(const QByteArray &bytes)
{
    return m_line.isOpen() && m_line.write(bytes);
}

bool EcuProtocol::command(int code)
{
    if (m_line.isOpen())
        discardInput();
    expectBytes(1);
    if (!m_line.isOpen() || failed())
        return false;
    m_line.write(QByteArray(1, char(code)));
    int polls = 0;
    if (!waitFor(1, &polls)) {
        m_observer->commandTimedOut(code, m_line.bytesWaiting());
        fail(missingAnswer(m_line, m_state), code);
        return false;
    }
    const QByteArray taken = m_line.read();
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
        m_observer->blockPortClosed();
        return answer;
    }
    discardInput();
    expectBytes(dataBytes + 2);
    m_line.write(QByteArray(1, char(code)));
    if (!waitFor(dataBytes + 2)) {
        m_observer->blockTimedOut(purpose, code, m_line.bytesWaiting());
        fail(missingAnswer(m_line, m_state), code);
        return answer;
    }
    const QByteArray bytes = m_line.read();
    answer.received = true;
    answer.data = bytes.left(dataBytes);
    for (const char byte : answer.data)
        answer.sum += uchar(byte);
    answer.checksum = uchar(bytes.at(dataBytes));
    answer.echo = uchar(bytes.at(dataBytes + 1));
    answer.checksumGood = answer.sum % 256 == answer.checksum;
    m_observer->blockAnswered(purpose, code, answer);
    return answer;
}

bool EcuProtocol::writeBlock(const QByteArray &data)
{
    if (m_line.isOpen()) {
        discardInput();
        expectBytes(1);
    }
    if (failed())
        return false;
    int mostPolls = 0;
    for (int a = 0; a < blockSize; ++a) {
        if (!m_line.isOpen()) {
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
            fail(missingAnswer(m_line, m_state), 0, a);
            return false;
        }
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
    const qint64 quietNs = qMax<qint64>(2000000, 200LL * 1000000000 / qMax(1, m_line.speed()));
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer total;
    total.start();
    waitUntil(
        [&] {
            if (!m_line.isOpen() || m_state.cancelRequested)
                return true;
            if (m_line.bytesWaiting() > 0) {
                discardInput();
                quiet.restart();
            }
            return quiet.nsecsElapsed() >= quietNs || total.elapsed() >= 1000;
        },
        0);
}

bool EcuProtocol::readIdentity()
{
    if (!m_line.isOpen())
        return false;
    settle();
    discardInput();
    expectBytes(EcuAnswer::identitySize);
    m_line.write(QByteArray(1, char(EcuCommand::identity)));
    m_observer->identityRequested();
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
    return {text.mid(0, 16), text.mid(16, 9), text.mid(25, 8), text.mid(33, 16)};
}

std::optional<QByteArray> EcuProtocol::screenAnswer(char command)
{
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
    if (!read.identityReceived && m_line.isOpen() && !failed())
        fail(missingAnswer(m_line, m_state), EcuCommand::identity);
    if (onIdentity)
        onIdentity();
    for (int n = 1; n <= blocks && !failed(); ++n) {
        const BlockAnswer answer = readMapBlock(n);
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
    m_block = n;
    BlockAnswer answer = readBlock(EcuCommand::readMapBlock(n), blockSize, BlockPurpose::MapRead);
    m_block = 0;
    return answer;
}

bool EcuProtocol::burnMap(const MapBlocks &source,
                          const std::function<void(int block, BurnStage)> &progress)
{
    const auto report = [&progress](int n, BurnStage stage) {
        if (progress)
            progress(n, stage);
    };
    command(EcuCommand::armEeprom);
    command(EcuCommand::eraseMaps);
    for (int n = 1; n <= blocks; ++n) {
        const QByteArray &block = source[n - 1];
        m_state.ioMemBuf.replace(0, blockSize, block);
        report(n, BurnStage::Loaded);
        m_block = n;
        // From the write command on, the ECU may be waiting for this block's data.
        m_insideBlock = !failed();
        command(EcuCommand::writeMapBlock(n));
        writeBlock(block);
        m_insideBlock = false;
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
    verify.firstDifference.fill(-1);
    for (int n = 1; n <= blocks; ++n) {
        m_block = n;
        const BlockAnswer answer =
            readBlock(EcuCommand::readMapBlock(n), blockSize, BlockPurpose::VerifyRead);
        if (!answer.received) {
            verify.allGood = false;
            continue;
        }
        verify.readBack[n - 1] = answer.data;
        if (onBlock)
            onBlock(n, answer);
        verify.allGood = verify.allGood && answer.checksumGood;
    }
    m_block = 0;
    for (int n = 1; n <= blocks && !failed(); ++n) {
        const QByteArray &burned = source[n - 1];
        const QByteArray &ecu = verify.readBack[n - 1];
        qsizetype i = 0;
        while (i < burned.size() && i < ecu.size() && burned.at(i) == ecu.at(i))
            ++i;
        if (i < burned.size()) {
            verify.firstDifference[n - 1] = int(i);
            verify.allGood = false;
        }
    }
    verify.allGood = verify.allGood && !failed();
    return verify;
}

BlockAnswer EcuProtocol::readFlashPage(int page)
{
    for (int code : {EcuCommand::setAddress, EcuCommand::flashPageSelector(page), 0,
                     EcuCommand::addressEnd1, EcuCommand::addressEnd2})
        command(code);
    return readBlock(EcuCommand::readFlashBlock, EcuAnswer::flashBlockSize,
                     BlockPurpose::FlashRead);
}
