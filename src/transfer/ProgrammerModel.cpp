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

QString hex(int value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

ProgrammerModel::ProgrammerModel(Kind kind, LinkSession &session, TransferState &state,
                                 ControlPanel &mainPanel, ScreenCapture &capture, Clock &clock,
                                 Operator &op, QObject *parent)
    : QObject(parent), m_kind(kind), m_session(session), m_state(state), m_capture(capture),
      m_log(m_panel,
            kind == Kind::Firmware ? TransferLog::Dialect::Firmware : TransferLog::Dialect::Maps,
            mainPanel),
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
    m_context.setProgress(0);
    m_context.status(QStringLiteral("Quorvanta E.C.U. Status"), false);
    m_log.setRed(false);
    m_context.setEnabled(saveButton, false);
    if (m_kind == Kind::Capture) {
        m_panel.setText(windowName(), QStringLiteral("Quorvanta Maps"));
        m_panel.setText(mapText, QStringLiteral("Screen Description") + TextCodec::lineBreak);
        m_panel.setVisible(readScreensButton, true);
        m_panel.setVisible(readMapButton, false);
        return;
    }
    m_context.setEnabled(burnButton, false);
    if (m_kind == Kind::Maps)
        m_context.setEnabled(editGridButton, false);
    m_panel.setText(description, QStringLiteral("MAP Description") + TextCodec::lineBreak);
    m_panel.setText(windowName(), m_kind == Kind::Firmware
                                      ? QStringLiteral("Quorvanta Firmware Updater")
                                      : QStringLiteral("Quorvanta Maps"));
}

void ProgrammerModel::run(const std::function<void()> &operation)
{
    if (m_state.busy) {
        // The line is in the middle of another exchange: a byte now would be taken as part
        // of it.
        m_context.op.beep();
        return;
    }
    m_state.busy = true;
    m_state.cancelRequested = false;
    emit busyChanged(true);
    operation();
    m_state.busy = false;
    m_state.cancelRequested = false;
    emit busyChanged(false);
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

void ProgrammerModel::press(const QString &button)
{
    TransferContext &c = m_context;
    const bool firmware = m_kind == Kind::Firmware;
    const auto is = [&button](const char *name) { return button == QLatin1String(name); };
    const bool needsNoEcu = is(openButton) || is(openTextMapButton) || is(openCaptureButton) ||
                            is(saveButton) || is(noteButton) || is(printButton) ||
                            is(capturePrintButton) || is(clearButton) || is(backupsButton) ||
                            is(editGridButton);
    if (m_session.line().writesHeld() && !needsNoEcu) {
        c.op.beep();
        c.status(QStringLiteral("<- Nothing more goes to the E.C.U.: switch it off and on, then "
                                "connect again ->"),
                 true);
        return;
    }
    if (is(readMapButton))
        run([&c] { MapReader::read(c); });
    else if (is(burnButton))
        run([&c] { MapBurner::burn(c); });
    else if (is(openButton))
        run([this, &c, firmware] {
            if (firmware)
                MapFiles::openImage(c, m_folder);
            else
                m_burnHeld = MapFiles::openTextMap(c, m_folder) == MapFiles::Opened::BadChecksum;
        });
    else if (is(openTextMapButton) && firmware)
        run([this, &c] {
            m_burnHeld = MapFiles::openTextMap(c, m_folder) == MapFiles::Opened::BadChecksum;
        });
    else if (is(backupsButton) && m_kind == Kind::Maps)
        run([this, &c] {
            m_burnHeld = MapFiles::openBackup(c, SafeBurn::defaultBackupFolder()) ==
                         MapFiles::Opened::BadChecksum;
        });
    else if (is(openCaptureButton))
        run([this, &c] { MapFiles::openCaptureText(c, m_folder); });
    else if (is(saveButton))
        run([this, &c, firmware] {
            if (firmware)
                MapFiles::saveImage(c, m_folder);
            else
                MapFiles::saveText(c, m_folder, m_kind == Kind::Capture);
        });
    else if (is(editGridButton) && m_kind == Kind::Maps)
        emit editAsGridRequested(m_panel.text(mapText));
    else if (is(noteButton))
        MapFiles::insertNote(c, m_kind != Kind::Capture,
                             QStringLiteral("Insert Notes in Program Maps"));
    else if (is(printButton) || is(capturePrintButton))
        emit printRequested();
    else if (is(clearButton))
        c.clearAction();
    else if (is(readScreensButton))
        run([this, &c, firmware] {
            if (firmware)
                m_capture.direct(c);
            else
                m_capture.keyDriven(c);
        });
    else if (is(readBufferButton)) {
        if (m_session.line().isOpen())
            c.setText(m_kind == Kind::Capture ? mapText : description,
                      QStringLiteral(" Count= ") +
                          QString::number(m_session.line().bytesWaiting()));
    } else if (firmware) {
        if (is(readFlashButton))
            run([&c] { FlashTools::readFlash(c); });
        else if (is(decodeImageButton))
            run([&c] { FlashTools::decodeImage(c); });
        else if (is(checkImageButton))
            run([&c] { FlashTools::checkImage(c); });
        else if (is(resetButton))
            run([&c] { FlashTools::reset(c); });
        else
            testButton(button);
    }
}

void ProgrammerModel::testButton(const QString &button)
{
    using namespace EcuCommand;
    EcuProtocol &protocol = m_protocol;
    const auto is = [&button](const char *name) { return button == QLatin1String(name); };
    const auto commands = [this, &protocol](std::initializer_list<int> codes, bool empty = true) {
        run([this, &protocol, codes, empty] {
            if (empty)
                emptyLog();
            for (int code : codes)
                protocol.command(code);
        });
    };
    if (is(sixteenBytesButton)) {
        run([this, &protocol] {
            emptyLog();
            protocol.command(rawBytesFollow);
            if (!protocol.failed())
                protocol.sendRaw(QByteArray("1234567890123456") + char(1) + char(20));
            protocol.command(rawBytesEnd);
        });
    } else if (is(fourBytesButton)) {
        commands({setAddress, testAddressSelector, testAddressSecond, addressEnd1, addressEnd2,
                  addressTestEnd});
    } else if (is(setupAddressButton)) {
        commands({setAddress, setupBlockSelector, 0, addressEnd1, addressEnd2});
    } else if (is(pageDownButton) || is(pageUpButton)) {
        // The log stays; the failure of an earlier command does not silence these.
        run([&protocol, code = is(pageUpButton) ? pageUp : pageDown] {
            protocol.clearFailure();
            protocol.command(code);
        });
    } else if (is(readRamButton)) {
        run([this, &protocol] {
            m_log.set(QString());
            m_context.setText(verifyText, QString());
            const BlockAnswer answer =
                protocol.readBlock(readRamBlock, MapText::blockSize, BlockPurpose::VerifyRead);
            if (answer.received)
                m_context.append(verifyText, MapText::blockSection(1, answer.data, answer.checksum,
                                                                   answer.checksumGood));
        });
    } else if (is(blockReadButton)) {
        run([&protocol] { protocol.sendRaw(QByteArray(1, char(readFlashBlock))); });
    } else if (is(massEraseButton)) {
        run([this, &protocol] {
            m_log.set(QString());
            protocol.clearFailure();
            protocol.command(armEeprom);
            protocol.command(eraseMaps);
        });
    } else if (is(resetIncNButton)) {
        m_state.incN = 254;
    } else if (is(incNButton)) {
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
        ++m_state.incN;
    }
}

bool ProgrammerModel::burnText(const QString &text)
{
    if (m_state.busy)
        return false;
    m_panel.setText(mapText, text);
    m_burnHeld = !SafeBurn::burnable(text);
    if (const std::optional<QString> found = MapText::description(text))
        m_panel.setText(description, *found);
    press(burnButton);
    return true;
}

void ProgrammerModel::holdToExit()
{
    using namespace ProgrammerControls;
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
    const QString box = m_kind == Kind::Capture ? mapText : description;
    m_panel.setVisible(box, !m_panel.isVisible(box));
}

bool ProgrammerModel::requestLeave()
{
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
    if (m_session.line().writesHeld()) {
        m_session.dropLine();
        return;
    }
    switch (m_kind) {
    case Kind::Maps:
        m_session.resumeStream(true);
        break;
    case Kind::Firmware:
        m_session.restoreScreenInput();
        break;
    case Kind::Capture:
        break;
    }
}
