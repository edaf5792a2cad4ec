/*
 * Words the transfer diagnostics into the window's transfer log control, in the firmware or maps
 * wording chosen at construction. Callers report events: a command echo, a block time-out or
 * answer, a data-byte failure or an identity request. This class then picks the text, turns the
 * log red for failures in firmware wording, and toggles the link lamps around identity requests.
 */
#include "TransferLog.h"

#include "common/Colors.h"
#include "common/TextCodec.h"
#include "link/LinkLamps.h"
#include "ProgrammerControls.h"

namespace {

QString n(qint64 value)
{
    return QString::number(value);
}

} // namespace

TransferLog::TransferLog(ControlPanel &window, Dialect dialect, LinkLamps &lamps)
    : m_window(window), m_dialect(dialect), m_lamps(lamps),
      m_log(window.handle(ProgrammerControls::transferLog))
{
}

void TransferLog::append(const QString &text)
{
    m_window.setText(m_log, m_log->text + text);
}

void TransferLog::set(const QString &text)
{
    m_window.setText(m_log, text);
}

void TransferLog::setRed(bool red)
{
    m_window.setFore(m_log, red ? Colors::red : Colors::blue);
}

// Turns the log red and appends the bytes waiting and the command code. Firmware command time-outs
// and flash read time-outs use it.
void TransferLog::noDataBack(int code, qint64 waiting)
{
    setRed(true);
    append(QStringLiteral("NO DATA BACK from ECU= Timed out FAIL !!!") + TextCodec::lineBreak +
           QStringLiteral("inBufferCount was ") + n(waiting) + TextCodec::lineBreak +
           QStringLiteral("EEprom_CMD was to ECU=") + n(code) + TextCodec::lineBreak +
           TextCodec::lineBreak);
}

// The firmware wording gives the red block of four lines; the maps wording gives a single line
// with the bytes waiting.
void TransferLog::commandTimedOut(int code, qint64 waiting)
{
    if (firmware())
        noDataBack(code, waiting);
    else
        append(QStringLiteral("eepromCMD Fail(nTimer =80000) = Timed out FAIL !!! ") + n(waiting) +
               TextCodec::lineBreak);
}

// In the firmware wording a pass splits over two lines, a failure turns the log red, and each
// entry ends with a blank line.
void TransferLog::commandEchoed(int code, int echo, int polls)
{
    const QString tail =
        firmware() ? TextCodec::lineBreak + TextCodec::lineBreak : QString(TextCodec::lineBreak);
    if (echo == code) {
        append(QStringLiteral("EEprom_CMD to ECU=") + n(code) + QStringLiteral(" <-----> PASS. ") +
               (firmware() ? QString(TextCodec::lineBreak) : QString()) +
               QStringLiteral("CMD back from ECU= ") + n(echo) + QStringLiteral(" nTimer= ") +
               n(polls) + tail);
        return;
    }
    if (firmware())
        setRed(true);
    append(QStringLiteral("CMD FAIL!!!! to ECU=") + n(code) +
           QStringLiteral(" FAIL!!! Byte_EEprom from ECU= ") + n(echo) +
           QStringLiteral(" nTimer= ") + n(polls) + tail);
}

void TransferLog::blockPortClosed()
{
    set(QStringLiteral("form1.MSComm1.PortOpen = False"));
}

// Indexed by the purpose's value, so the table follows the enum's order. Only flash reads add the
// red no-data block.
void TransferLog::blockTimedOut(BlockPurpose purpose, int code, qint64 waiting)
{
    static const char *const timeOutTexts[] = {"READeeprom_ECU_msComm = Timed out FAIL !!! ",
                                               "VERifYeeprom_ECU_msComm = Timed out FAIL !!! ",
                                               "readFLASH_ECU_msComm = Timed out FAIL !!! ",
                                               "READ array = Timed out FAIL !!! "};
    append(QLatin1String(timeOutTexts[int(purpose)]) + QStringLiteral("80000") +
           TextCodec::lineBreak);
    if (purpose == BlockPurpose::FlashRead)
        noDataBack(code, waiting);
}

// Verify reads keep the maps wording in either dialect. A bad checksum reports the byte sum modulo
// 256 against the ECU's byte and resets the progress bar.
void TransferLog::blockAnswered(BlockPurpose purpose, int code, const BlockAnswer &answer)
{
    if (purpose == BlockPurpose::ImageDecoder)
        return; // the decoder writes its own lines
    const bool firmwareWording =
        purpose == BlockPurpose::FlashRead || (purpose == BlockPurpose::MapRead && firmware());
    const QString echoLine =
        QStringLiteral("PCcmd= ") + n(code) + QStringLiteral(" ECUcmd=") + n(answer.echo);
    if (answer.checksumGood) {
        append(firmwareWording
                   ? echoLine + TextCodec::lineBreak + QStringLiteral("CHECKSUM was GOOD") +
                         TextCodec::lineBreak + TextCodec::lineBreak
                   : QStringLiteral("CHECKSUM GOOD & ") + echoLine + TextCodec::lineBreak);
        return;
    }
    const QString error = QStringLiteral(" Error CHECKSUM BAD !!!! PC chk= ") +
                          n(answer.sum % 256) +
                          (answer.data.size() == EcuAnswer::flashBlockSize
                               ? QStringLiteral(" ECU chk MAXbuf(1024)=")
                               : QStringLiteral(" ECU chk MAXbuf(256)=")) +
                          n(answer.checksum) + TextCodec::lineBreak;
    if (firmwareWording) {
        setRed(true);
        append(TextCodec::lineBreak + QStringLiteral(" CMD out was = ") + n(code) +
               QStringLiteral(" ECUcmd=") + n(answer.echo) + TextCodec::lineBreak + error);
    } else {
        append(error + TextCodec::lineBreak + QStringLiteral(" ") + echoLine +
               TextCodec::lineBreak);
    }
    m_window.setNumber(m_window.handle(ProgrammerControls::progressBar), ControlPanel::Prop::Value,
                       0);
}

void TransferLog::dataByteTimedOut(int index, qint64 waiting)
{
    append(QStringLiteral("WRITE_to_eepromECU = Timed out FAIL!!! InBuf = ") + n(waiting) +
           QStringLiteral(" A=") + n(index) + TextCodec::lineBreak);
}

// The byte's index is not used in the wording.
void TransferLog::dataByteWrongEcho(int)
{
    append(QStringLiteral("IOmemBuf(A) <> Byte_EEprom = FAIL !!!") + TextCodec::lineBreak);
}

void TransferLog::blockWritten(int mostPolls)
{
    append(QStringLiteral("* FINISHED 256 LOOP *  nTimer= ") + n(mostPolls) + TextCodec::lineBreak +
           TextCodec::lineBreak);
}

// The Send lamp flips on each request and the Receive lamp on each answer; a time-out flips
// neither.
void TransferLog::identityRequested()
{
    m_lamps.toggle(LinkLamps::Lamp::Send);
}

void TransferLog::identityTimedOut()
{
    append(QStringLiteral("ECU_ID_CMD = Timed out FAIL !!! 80000") + TextCodec::lineBreak);
}

void TransferLog::identityAnswered()
{
    m_lamps.toggle(LinkLamps::Lamp::Receive);
}
