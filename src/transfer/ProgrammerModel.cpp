/*
 * Drives the three programmer windows (maps, firmware and screen capture) through one model chosen
 * by kind. The constructor builds a control panel from every control name, a log in the kind's
 * dialect, a protocol on the session's line, and a context that passes these to the reader,
 * burner, file and tool functions. run turns each button command into an operation. Most
 * operations go through runExclusive, which holds the shared busy flag, so only one exchange uses
 * the line at a time. After each operation it updates Edit as Grid and locks the ECU buttons if
 * writes are held. A leave asked for mid-operation is deferred and finished there.
 */
#include "ProgrammerModel.h"

#include "common/Operator.h"
#include "common/TextCodec.h"
#include "FlashTools.h"
#include "link/LinkSession.h"
#include "link/SerialLine.h"
#include "MapBurner.h"
#include "MapFiles.h"
#include "MapReader.h"
#include "MapText.h"
#include "SafeBurn.h"
#include "ScreenCapture.h"

using namespace ProgrammerControls;

namespace {

// Upper-case hex without padding: 10 gives A and 255 gives FF.
QString hex(int value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

// The log's dialect and the context's window name both follow the kind; the protocol works on the
// session's line and logs to this model's log.
ProgrammerModel::ProgrammerModel(Kind kind, LinkSession &session, TransferState &state,
                                 LinkLamps &lamps, ScreenCapture &capture, Clock &clock,
                                 Operator &op, QObject *parent)
    : QObject(parent), m_kind(kind), m_session(session), m_state(state), m_capture(capture),
      m_panel(ProgrammerControls::names()),
      m_log(m_panel,
            kind == Kind::Firmware ? TransferLog::Dialect::Firmware : TransferLog::Dialect::Maps,
            lamps),
      m_protocol(session.line(), state, &m_log), m_context{m_protocol,
                                                           m_log,
                                                           state,
                                                           m_panel,
                                                           clock,
                                                           op,
                                                           kind == Kind::Maps       ? mapsWindow
                                                           : kind == Kind::Firmware ? firmwareWindow
                                                                                    : captureWindow}
{
}

QString ProgrammerModel::windowName() const
{
    return m_context.windowName();
}

void ProgrammerModel::load()
{
    // Resets the progress bar, the status line and the log colour, and disables save, for every
    // kind of window.
    m_context.setProgress(0);
    m_context.status(QStringLiteral("Quorvanta E.C.U. Status"), false);
    m_log.setRed(false);
    m_context.setEnabled(saveButton, false);
    // The capture window leaves its burn button as it is and shows the read-screens button in
    // place of the read-map button.
    if (m_kind == Kind::Capture) {
        m_panel.setText(windowName(), QStringLiteral("Quorvanta Maps"));
        m_panel.setText(mapText, QStringLiteral("Screen Description") + TextCodec::lineBreak);
        m_panel.setVisible(readScreensButton, true);
        m_panel.setVisible(readMapButton, false);
        return;
    }
    m_context.setEnabled(burnButton, false);
    // Edit as Grid starts disabled in the maps window; updateEditGrid enables it once the map text
    // can be burned.
    if (m_kind == Kind::Maps)
        m_context.setEnabled(editGridButton, false);
    m_panel.setText(description, QStringLiteral("MAP Description") + TextCodec::lineBreak);
    m_panel.setText(windowName(), m_kind == Kind::Firmware
                                      ? QStringLiteral("Quorvanta Firmware Updater")
                                      : QStringLiteral("Quorvanta Maps"));
}

void ProgrammerModel::runExclusive(const std::function<void()> &operation)
{
    if (m_state.busy) {
        // The line is in the middle of another exchange: a byte now would be taken as part
        // of it.
        m_context.op.beep();
        return;
    }
    // cancelRequested is cleared both before and after the operation, so a cancel meant for one
    // operation never stops the next.
    m_state.busy = true;
    m_state.cancelRequested = false;
    emit busyChanged(true);
    operation();
    m_state.busy = false;
    m_state.cancelRequested = false;
    emit busyChanged(false);
    // After each operation, Edit as Grid is re-checked against the new map text. If the line now
    // holds writes, the ECU buttons are disabled. A leave requested during the operation is
    // carried out and reported with leaveReady.
    updateEditGrid();
    if (m_session.line().writesHeld())
        holdToExit();
    if (m_leavePending) {
        m_leavePending = false;
        leave();
        emit leaveReady();
    }
}

void ProgrammerModel::emptyLog()
{
    m_log.set(QString());
    m_log.setRed(false);
    m_protocol.clearFailure();
}

void ProgrammerModel::run(ProgrammerCommand command)
{
    using Command = ProgrammerCommand;
    TransferContext &c = m_context;
    const bool firmware = m_kind == Kind::Firmware;
    // Once the line holds writes, only the commands that send nothing to the ECU pass; every other
    // command beeps and shows a red status.
    if (m_session.line().writesHeld() && !needsNoEcu(command)) {
        c.op.beep();
        c.status(QStringLiteral("<- Nothing more goes to the E.C.U.: switch it off and on, then "
                                "connect again ->"),
                 true);
        return;
    }
    switch (command) {
    case Command::ReadMap:
        runExclusive([&c] { MapReader::read(c); });
        break;
    case Command::Burn:
        runExclusive([&c] { MapBurner::burn(c); });
        break;
    case Command::Open:
        runExclusive([this, &c, firmware] {
            if (firmware)
                MapFiles::openImage(c, m_folder);
            else
                m_burnHeld = MapFiles::openTextMap(c, m_folder) == MapFiles::Opened::BadChecksum;
        });
        break;
    case Command::OpenTextMap:
        if (firmware)
            runExclusive([this, &c] {
                m_burnHeld = MapFiles::openTextMap(c, m_folder) == MapFiles::Opened::BadChecksum;
            });
        break;
    case Command::OpenBackup:
        if (m_kind == Kind::Maps)
            runExclusive([this, &c] {
                m_burnHeld = MapFiles::openBackup(c, SafeBurn::defaultBackupFolder()) ==
                             MapFiles::Opened::BadChecksum;
            });
        break;
    case Command::OpenCapture:
        runExclusive([this, &c] { MapFiles::openCaptureText(c, m_folder); });
        break;
    case Command::Save:
        runExclusive([this, &c, firmware] {
            if (firmware)
                MapFiles::saveImage(c, m_folder);
            else
                MapFiles::saveText(c, m_folder, m_kind == Kind::Capture);
        });
        break;
    // Edit as Grid, notes, print and clear run without taking the busy flag.
    case Command::EditAsGrid:
        if (m_kind == Kind::Maps)
            emit editAsGridRequested(m_panel.text(mapText));
        break;
    case Command::InsertNote:
        MapFiles::insertNote(c, m_kind != Kind::Capture,
                             QStringLiteral("Insert Notes in Program Maps"));
        break;
    case Command::Print:
        emit printRequested();
        break;
    case Command::Clear:
        c.clearAction();
        break;
    case Command::ReadScreens:
        runExclusive([this, &c, firmware] {
            if (firmware)
                m_capture.direct(c);
            else
                m_capture.keyDriven(c);
        });
        break;
    case Command::ReadBuffer:
        // Shows the count of bytes waiting unread on the line, in the description box or in the
        // capture window's map text box; nothing happens while the line is closed.
        if (m_session.line().isOpen())
            c.setText(m_kind == Kind::Capture ? mapText : description,
                      QStringLiteral(" Count= ") +
                          QString::number(m_session.line().bytesWaiting()));
        break;
    case Command::ReadFlash:
    case Command::DecodeImage:
    case Command::CheckImage:
    case Command::Reset:
        if (firmware)
            runFirmwareTool(command);
        break;
    case Command::SendSixteenBytes:
    case Command::SendFourBytes:
    case Command::SetupAddress:
    case Command::PageDown:
    case Command::PageUp:
    case Command::ReadRam:
    case Command::BlockRead:
    case Command::MassErase:
    case Command::ResetIncN:
    case Command::ShowIncN:
        if (firmware)
            runTestCommand(command);
        break;
    }
}

void ProgrammerModel::runFirmwareTool(ProgrammerCommand command)
{
    TransferContext &c = m_context;
    switch (command) {
    case ProgrammerCommand::ReadFlash:
        runExclusive([&c] { FlashTools::readFlash(c); });
        break;
    case ProgrammerCommand::DecodeImage:
        runExclusive([&c] { FlashTools::decodeImage(c); });
        break;
    case ProgrammerCommand::CheckImage:
        runExclusive([&c] { FlashTools::checkImage(c); });
        break;
    case ProgrammerCommand::Reset:
        runExclusive([&c] { FlashTools::reset(c); });
        break;
    default:
        break;
    }
}

void ProgrammerModel::runTestCommand(ProgrammerCommand command)
{
    using namespace EcuCommand;
    using Command = ProgrammerCommand;
    EcuProtocol &protocol = m_protocol;
    // Each listed test command clears the log and the protocol's failure state, then sends its
    // codes in order within one exclusive run.
    const auto commands = [this, &protocol](std::initializer_list<int> codes) {
        runExclusive([this, &protocol, codes] {
            emptyLog();
            for (int code : codes)
                protocol.command(code);
        });
    };
    switch (command) {
    case Command::SendSixteenBytes:
        runExclusive([this, &protocol] {
            emptyLog();
            protocol.command(rawBytesFollow);
            // The sixteen digits followed by bytes 1 and 20 are sent only if the start command did
            // not fail; the end command is sent either way.
            if (!protocol.failed())
                protocol.sendRaw(QByteArray("1234567890123456") + char(1) + char(20));
            protocol.command(rawBytesEnd);
        });
        break;
    case Command::SendFourBytes:
        commands({setAddress, testAddressSelector, testAddressSecond, addressEnd1, addressEnd2,
                  addressTestEnd});
        break;
    case Command::SetupAddress:
        commands({setAddress, setupBlockSelector, 0, addressEnd1, addressEnd2});
        break;
    case Command::PageDown:
    case Command::PageUp:
        // The log stays; the failure of an earlier command does not silence these.
        runExclusive([&protocol, code = command == Command::PageUp ? pageUp : pageDown] {
            protocol.clearFailure();
            protocol.command(code);
        });
        break;
    case Command::ReadRam:
        runExclusive([this, &protocol] {
            // The log and verify box are cleared first; the block appears as section 1 only when
            // an answer was received.
            m_log.set(QString());
            m_context.setText(verifyText, QString());
            const BlockAnswer answer =
                protocol.readBlock(readRamBlock, MapText::blockSize, BlockPurpose::VerifyRead);
            if (answer.received)
                m_context.append(verifyText, MapText::blockSection(1, answer.data, answer.checksum,
                                                                   answer.checksumGood));
        });
        break;
    case Command::BlockRead:
        runExclusive([&protocol] { protocol.sendRaw(QByteArray(1, char(readFlashBlock))); });
        break;
    case Command::MassErase:
        runExclusive([this] { MapBurner::massErase(m_context); });
        break;
    case Command::ResetIncN:
        // Sends nothing to the ECU, so it skips the busy flag; after it, the next two ShowIncN
        // presses show offsets 254 and 255.
        m_state.incN = 254;
        break;
    case Command::ShowIncN: {
        // Past the end of a buffer there is nothing to show but that.
        const int at = m_state.incN;
        const auto byteAt = [at](const QByteArray &buffer) {
            return at < buffer.size() ? hex(uchar(buffer.at(at))) : QStringLiteral("(none)");
        };
        m_log.append(QStringLiteral("incN =") + QString::number(at) +
                     QStringLiteral(" IO_Buf(incN)= ") + byteAt(m_state.ioBuf) +
                     TextCodec::lineBreak + QStringLiteral("incN =") + QString::number(at) +
                     QStringLiteral(" IOmem_Buf(incN)= ") + byteAt(m_state.ioMemBufLarge) +
                     TextCodec::lineBreak + TextCodec::lineBreak);
        // Each press moves on one byte, so repeated presses walk through both buffers together.
        ++m_state.incN;
        break;
    }
    default:
        break;
    }
}

bool ProgrammerModel::burnText(const QString &text)
{
    // Refused while busy, with nothing changed. A true result means only that the text was loaded
    // and Burn was handed to run, which can still refuse it when writes are held.
    if (m_state.busy)
        return false;
    m_panel.setText(mapText, text);
    // The burn is held when SafeBurn finds the text not burnable. The description box is replaced
    // only when the text contains a START~1.
    m_burnHeld = !SafeBurn::burnable(text);
    if (const std::optional<QString> found = MapText::description(text))
        m_panel.setText(description, *found);
    run(ProgrammerCommand::Burn);
    return true;
}

void ProgrammerModel::holdToExit()
{
    using namespace ProgrammerControls;
    // Disables every button that sends to the ECU; open, save, print, note, clear and exit keep
    // their state so work can still be saved before leaving.
    for (const char *button :
         {readMapButton, burnButton, readScreensButton, readFlashButton, decodeImageButton,
          resetButton, readBufferButton, sixteenBytesButton, fourBytesButton, setupAddressButton,
          pageDownButton, pageUpButton, readRamButton, blockReadButton, massEraseButton})
        m_context.setEnabled(button, false);
}

void ProgrammerModel::textEdited(const QString &box)
{
    if (m_state.busy || box != QLatin1String(mapText))
        return;
    updateEditGrid();
    // The hold set by opening a bad-checksum file lifts once the edited text becomes burnable;
    // nothing here sets it again.
    if (m_burnHeld && SafeBurn::burnable(m_panel.text(mapText))) {
        m_burnHeld = false;
        m_context.setEnabled(burnButton, true);
    }
}

void ProgrammerModel::updateEditGrid()
{
    // A map read bad opens in the workshop only from its file: "Edit as Grid" is for a map
    // that may be burned.
    if (m_kind == Kind::Maps)
        m_context.setEnabled(editGridButton, SafeBurn::burnable(m_panel.text(mapText)).has_value());
}

void ProgrammerModel::toggleDescription()
{
    // In the capture window the map text box serves as the description, as it does for ReadBuffer.
    const QString box = m_kind == Kind::Capture ? mapText : description;
    m_panel.setVisible(box, !m_panel.isVisible(box));
}

bool ProgrammerModel::requestLeave()
{
    // Leaving has three outcomes. It is refused while a burn is writing. While another operation
    // runs, it is deferred: a cancel is requested and runExclusive leaves when the operation ends.
    // Otherwise the window leaves at once.
    if (m_state.busy && m_state.burnWriting) {
        // Leaving now would leave the ECU with part of a map.
        m_context.op.beep();
        m_context.status(QStringLiteral("<- The burn must finish first: the E.C.U. is being "
                                        "written ->"),
                         true);
        return false;
    }
    if (m_state.busy) {
        m_state.cancelRequested = true;
        m_leavePending = true;
        return false;
    }
    leave();
    return true;
}

void ProgrammerModel::leave()
{
    // With writes held, the line is dropped and nothing else happens, so no settle or stream
    // resume reaches the ECU.
    if (m_session.line().writesHeld()) {
        m_session.dropLine();
        return;
    }
    switch (m_kind) {
    case Kind::Maps:
        // 252 goes out after the ECU has finished what it was saying (an answer given up by
        // a cancel), never over it.
        m_protocol.settle();
        m_session.resumeStream(true);
        break;
    case Kind::Firmware:
        // The firmware window hands screen input back; the capture window has nothing to undo.
        m_session.restoreScreenInput();
        break;
    case Kind::Capture:
        break;
    }
}
