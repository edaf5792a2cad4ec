/*
 * Speaks transfer mode byte by byte on one serial line. Each request empties the input, sets the
 * expected input length and threshold, writes one byte and polls waitFor until exactly that many
 * bytes wait. Results become log lines in the window's Text1 control, worded for firmware or maps.
 * A failure sets the shared transferFailed flag, which sendCommand, readBlock and writeBlock check
 * before writing again. readBlock also keeps the block's byte sum in the shared state, and
 * readEcuIdentity stores the parsed identity there.
 */
#include "TransferLink.h"

#include "common/Colors.h"
#include "link/SerialLine.h"
#include "TransferState.h"

namespace {

// Carriage return and line feed end every log line.
const QString br = QStringLiteral("\r\n");

QString n(int value)
{
    return QString::number(value);
}

} // namespace

TransferLink::TransferLink(SerialLine &line, TransferState &state, ControlPanel &window,
                           Dialect dialect, ControlPanel &mainPanel)
    : m_line(line), m_state(state), m_window(window), m_dialect(dialect), m_main(mainPanel),
      m_log(window.handle(QStringLiteral("Text1")))
{
}

// Reads the control's current text through the handle and sets the two joined.
void TransferLink::appendLog(const QString &text)
{
    m_window.setText(m_log, m_log->text + text);
}

void TransferLink::setLog(const QString &text)
{
    m_window.setText(m_log, text);
}

void TransferLink::setLogRed(bool red)
{
    m_window.setFore(m_log, red ? Colors::red : Colors::blue);
}

bool TransferLink::failed() const
{
    return m_state.transferFailed;
}

void TransferLink::fail()
{
    m_state.transferFailed = true;
}

// Sets the input length to 0 and reads, so bytes left from an earlier exchange are taken before
// the next request.
void TransferLink::discardInput()
{
    m_line.setInputLength(0);
    m_line.read();
}

// The condition is met by exactly count bytes, a closed line or a cancel. Success further needs
// rounds below the budget, an open line, no cancel and the exact count. Reaching the last round
// counts as a time-out even if the bytes came.
bool TransferLink::waitFor(int count, int *polls)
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

// Nothing is awaited after a text, and nothing is written while the port is closed.
void TransferLink::sendText(const QString &text)
{
    if (m_line.isOpen())
        m_line.writeText(text);
}

bool TransferLink::sendCommand(int code)
{
    if (m_line.isOpen())
        discardInput();
    m_line.setInputLength(1);
    m_line.setReceiveThreshold(1);
    // A closed line or an earlier failure returns false without writing or logging.
    if (!m_line.isOpen() || failed())
        return false;
    m_line.write(QByteArray(1, char(code)));
    int polls = 0;
    // The log entry for a time-out differs by dialect; both fail the operation.
    if (!waitFor(1, &polls)) {
        const qint64 waiting = m_line.bytesWaiting();
        if (m_dialect == Dialect::Firmware) {
            setLogRed(true);
            appendLog(QStringLiteral("NO DATA BACK from ECU= Timed out FAIL !!!") + br +
                      QStringLiteral("inBufferCount was ") + n(int(waiting)) + br +
                      QStringLiteral("EEprom_CMD was to ECU=") + n(code) + br + br);
        } else {
            appendLog(QStringLiteral("eepromCMD Fail(nTimer =80000) = Timed out FAIL !!! ") +
                      n(int(waiting)) + br);
        }
        fail();
        return false;
    }
    const QByteArray taken = m_line.read();
    // The echo is the first byte as 0–255, or -1 when nothing was read, so it matches only a code
    // in 0–255: code 254 echoes 254.
    const int echo = taken.isEmpty() ? -1 : uchar(taken.at(0));
    const QString tail = m_dialect == Dialect::Firmware ? br + br : br;
    if (echo == code) {
        appendLog(QStringLiteral("EEprom_CMD to ECU=") + n(code) + QStringLiteral(" <-----> PASS. ") +
                  (m_dialect == Dialect::Firmware ? br : QString()) +
                  QStringLiteral("CMD back from ECU= ") + n(echo) + QStringLiteral(" nTimer= ") +
                  n(polls) + tail);
        return true;
    }
    if (m_dialect == Dialect::Firmware)
        setLogRed(true);
    appendLog(QStringLiteral("CMD FAIL!!!! to ECU=") + n(code) +
              QStringLiteral(" FAIL!!! Byte_EEprom from ECU= ") + n(echo) +
              QStringLiteral(" nTimer= ") + n(polls) + tail);
    fail();
    return false;
}

TransferLink::Answer TransferLink::readBlock(int code, int dataBytes, ReadVariant variant)
{
    Answer answer;
    // Reset first, so a call that fails early leaves the sum at 0.
    m_state.blockSum = 0;
    if (failed())
        return answer;
    if (!m_line.isOpen()) {
        setLog(QStringLiteral("form1.MSComm1.PortOpen = False"));
        return answer;
    }
    discardInput();
    // The answer is the data, one checksum byte, then the echoed command.
    m_line.setInputLength(dataBytes + 2);
    m_line.setReceiveThreshold(dataBytes + 2);
    m_line.write(QByteArray(1, char(code)));
    if (!waitFor(dataBytes + 2)) {
        // Indexed by the variant's value, so the table follows the enum's order.
        static const char *const timeOutTexts[] = {
            "READeeprom_ECU_msComm = Timed out FAIL !!! ",
            "VERifYeeprom_ECU_msComm = Timed out FAIL !!! ",
            "readFLASH_ECU_msComm = Timed out FAIL !!! ", "READ array = Timed out FAIL !!! "};
        appendLog(QLatin1String(timeOutTexts[int(variant)]) + QStringLiteral("80000") + br);
        if (variant == ReadVariant::FlashRead) {
            setLogRed(true);
            appendLog(QStringLiteral("NO DATA BACK from ECU= Timed out FAIL !!!") + br +
                      QStringLiteral("inBufferCount was ") + n(int(m_line.bytesWaiting())) + br +
                      QStringLiteral("EEprom_CMD was to ECU=") + n(code) + br + br);
        }
        fail();
        return answer;
    }
    const QByteArray bytes = m_line.read();
    answer.received = true;
    answer.data = bytes.left(dataBytes);
    for (const char byte : answer.data)
        m_state.blockSum += uchar(byte);
    answer.checksum = uchar(bytes.at(dataBytes));
    answer.echo = uchar(bytes.at(dataBytes + 1));
    // The checksum is the byte sum modulo 256: data 200 and 100 sum to 300, and 300 % 256 = 44, so
    // a checksum of 44 is good.
    answer.checksumGood = m_state.blockSum % 256 == answer.checksum;
    if (variant == ReadVariant::ImageDecoder)
        return answer; // the decoder writes its own lines

    // Flash reads always use the firmware wording and map reads use it only in the firmware
    // dialect; verify reads use the maps wording.
    const bool firmwareWording = variant == ReadVariant::FlashRead ||
                                 (variant == ReadVariant::MapRead && m_dialect == Dialect::Firmware);
    const QString echoLine = QStringLiteral("PCcmd= ") + n(code) + QStringLiteral(" ECUcmd=") +
                             n(answer.echo);
    if (answer.checksumGood) {
        appendLog(firmwareWording
                      ? echoLine + br + QStringLiteral("CHECKSUM was GOOD") + br + br
                      : QStringLiteral("CHECKSUM GOOD & ") + echoLine + br);
        return answer;
    }
    const QString error = QStringLiteral(" Error CHECKSUM BAD !!!! PC chk= ") +
                          n(m_state.blockSum % 256) +
                          (dataBytes == 1024 ? QStringLiteral(" ECU chk MAXbuf(1024)=")
                                             : QStringLiteral(" ECU chk MAXbuf(256)=")) +
                          n(answer.checksum) + br;
    if (firmwareWording) {
        setLogRed(true);
        appendLog(br + QStringLiteral(" CMD out was = ") + n(code) + QStringLiteral(" ECUcmd=") +
                  n(answer.echo) + br + error);
    } else {
        appendLog(error + br + QStringLiteral(" ") + echoLine + br);
    }
    // A bad checksum resets Bar32 but does not fail the operation; the answer returns with
    // received set and checksumGood false.
    m_window.setNumber(m_window.handle(QStringLiteral("Bar32")), ControlPanel::Prop::Value, 0);
    return answer;
}

// Input is cleared and set to one byte only while the port is open; the loop then fails at once on
// a closed port.
bool TransferLink::writeBlock()
{
    if (m_line.isOpen()) {
        discardInput();
        m_line.setInputLength(1);
        m_line.setReceiveThreshold(1);
    }
    if (failed())
        return false;
    int mostPolls = 0;
    // Each of the 256 bytes is written and its echo awaited before the next, so one byte is in
    // flight at a time.
    for (int a = 0; a < 256; ++a) {
        if (!m_line.isOpen()) {
            fail();
            return false;
        }
        const char byte = m_state.ioMemBuf.at(a);
        m_line.write(QByteArray(1, byte));
        int polls = 0;
        if (!waitFor(1, &polls)) {
            appendLog(QStringLiteral("WRITE_to_eepromECU = Timed out FAIL!!! InBuf = ") +
                      n(int(m_line.bytesWaiting())) + QStringLiteral(" A=") + n(a) + br);
            fail();
            return false;
        }
        // Keeps the slowest echo's poll count for the closing log line.
        mostPolls = qMax(mostPolls, polls);
        const QByteArray echo = m_line.read();
        if (echo.isEmpty() || echo.at(0) != byte) {
            // The ECU holds a byte the map does not: the burn has failed.
            appendLog(QStringLiteral("IOmemBuf(A) <> Byte_EEprom = FAIL !!!") + br);
            fail();
            return false;
        }
    }
    appendLog(QStringLiteral("* FINISHED 256 LOOP *  nTimer= ") + n(mostPolls) + br + br);
    return true;
}

void TransferLink::toggleLamp(const char *lamp)
{
    const QString name = QLatin1String(lamp);
    // A green lamp turns red; any other colour turns green.
    m_main.setBack(name, m_main.hasBack(name, Colors::green) ? Colors::red : Colors::green);
}

bool TransferLink::readEcuIdentity()
{
    if (!m_line.isOpen())
        return false;
    discardInput();
    m_line.setInputLength(51);
    m_line.setReceiveThreshold(51);
    // Byte 254 requests the identity. led1 flips on the request and led2 on the answer.
    m_line.write(QByteArray(1, char(254)));
    toggleLamp("led1");
    // A time-out disables the main panel's UpDATE_Timer and returns false without logging or
    // failing the operation.
    if (!waitFor(51)) {
        m_main.setEnabled(QStringLiteral("UpDATE_Timer"), false);
        return false;
    }
    const QByteArray answer = m_line.read();
    toggleLamp("led2");
    m_state.identity = identityOf(answer);
    return true;
}

// Splits the answer into characters 0–15, 16–24, 25–32 and 33–48. A shorter answer gives short or
// empty fields.
EcuIdentity TransferLink::identityOf(const QByteArray &answer)
{
    const QString text = QString::fromLatin1(answer);
    return {text.mid(0, 16), text.mid(16, 9), text.mid(25, 8), text.mid(33, 16)};
}
