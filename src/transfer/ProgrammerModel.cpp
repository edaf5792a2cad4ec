#include "ProgrammerModel.h"

#include "FlashTools.h"
#include "link/LinkSession.h"
#include "link/SerialLine.h"
#include "MapBurner.h"
#include "MapFiles.h"
#include "MapReader.h"
#include "common/Operator.h"
#include "MapText.h"
#include "ScreenCapture.h"

namespace {

const QString br = QStringLiteral("\r\n");

QString hex(int value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

ProgrammerModel::ProgrammerModel(Kind kind, LinkSession &session, TransferState &state,
                                 ControlPanel &mainPanel, ScreenCapture &capture, Clock &clock,
                                 Operator &op, QObject *parent)
    : QObject(parent), m_kind(kind), m_session(session), m_state(state), m_capture(capture),
      m_link(session.line(), state, m_panel,
             kind == Kind::Firmware ? TransferLink::Dialect::Firmware : TransferLink::Dialect::Maps,
             mainPanel),
      m_context{m_link, state, m_panel, clock, op}
{
}

QString ProgrammerModel::windowName() const
{
    switch (m_kind) {
    case Kind::Maps:
        return QStringLiteral("Form2");
    case Kind::Firmware:
        return QStringLiteral("Form7");
    case Kind::Capture:
        return QStringLiteral("Form6");
    }
    return {};
}

void ProgrammerModel::load()
{
    m_context.setProgress(0);
    m_context.status(QStringLiteral("Quorvanta E.C.U. Status"), false);
    m_link.setLogRed(false);
    m_context.setEnabled("save", false);
    if (m_kind == Kind::Capture) {
        m_panel.setText(windowName(), QStringLiteral("Quorvanta Maps"));
        m_panel.setText(QStringLiteral("LogText"), QStringLiteral("Screen Description") + br);
        m_panel.setVisible(QStringLiteral("READ_ECUscreens"), true);
        m_panel.setVisible(QStringLiteral("READecu_EEPROM"), false);
        return;
    }
    m_context.setEnabled("SENDecu_FILE", false);
    m_panel.setText(QStringLiteral("Text_ID"), QStringLiteral("MAP Description") + br);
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
    operation();
    m_state.busy = false;
    m_state.cancelRequested = false;
    if (m_leavePending) {
        m_leavePending = false;
        leave();
        emit leaveReady();
    }
}

void ProgrammerModel::emptyLog()
{
    m_link.setLog(QString());
    m_link.setLogRed(false);
    m_state.transferFailed = false;
}

void ProgrammerModel::press(const QString &button)
{
    TransferContext &c = m_context;
    const bool firmware = m_kind == Kind::Firmware;
    if (button == u"READecu_EEPROM")
        run([&c] { MapReader::read(c); });
    else if (button == u"SENDecu_FILE")
        run([&c] { MapBurner::burn(c); });
    else if (button == u"open")
        run([this, &c, firmware] {
            firmware ? MapFiles::openImage(c, m_folder) : MapFiles::openTextMap(c, m_folder);
        });
    else if (button == u"Command9" && firmware)
        run([this, &c] { MapFiles::openTextMap(c, m_folder); });
    else if (button == u"open1")
        run([this, &c] { MapFiles::openCaptureText(c, m_folder); });
    else if (button == u"save")
        run([this, &c, firmware] {
            if (firmware)
                MapFiles::saveImage(c, m_folder);
            else
                MapFiles::saveText(c, m_folder, m_kind == Kind::Capture);
        });
    else if (button == u"Note")
        MapFiles::insertNote(c, m_kind != Kind::Capture,
                             QStringLiteral("Insert Notes in Program Maps"));
    else if (button == u"print" || button == u"print1")
        emit printRequested();
    else if (button == u"clear")
        c.clearAction();
    else if (button == u"READ_ECUscreens")
        run([this, &c, firmware] {
            if (firmware)
                m_capture.direct(c);
            else
                m_capture.keyDriven(c);
        });
    else if (button == u"READ_Buffer") {
        if (m_session.line().isOpen())
            c.setText(m_kind == Kind::Capture ? "LogText" : "Text_ID",
                      QStringLiteral(" Count= ") +
                          QString::number(m_session.line().bytesWaiting()));
    } else if (firmware) {
        if (button == u"READflash_ECU")
            run([&c] { FlashTools::readFlash(c); });
        else if (button == u"DeCode_ARRAY")
            run([&c] { FlashTools::decodeImage(c); });
        else if (button == u"Write_ARRAY")
            run([&c] { FlashTools::checkImage(c); });
        else if (button == u"RESET")
            run([&c] { FlashTools::reset(c); });
        else
            testButton(button);
    }
}

void ProgrammerModel::testButton(const QString &button)
{
    TransferLink &link = m_link;
    const auto commands = [this, &link](std::initializer_list<int> codes, bool empty = true) {
        run([this, &link, codes, empty] {
            if (empty)
                emptyLog();
            for (int code : codes)
                link.sendCommand(code);
        });
    };
    if (button == u"Command1") {
        run([this, &link] {
            emptyLog();
            link.sendCommand(249);
            if (!link.failed() && link.line().isOpen())
                link.line().write(QByteArray("1234567890123456") + char(1) + char(20));
            link.sendCommand(198);
        });
    } else if (button == u"Command2") {
        commands({250, 1, 20, 31, 32, 199});
    } else if (button == u"Command3") {
        commands({250, 192, 0, 31, 32});
    } else if (button == u"Command4") {
        commands({239}, false);
    } else if (button == u"Command5") {
        commands({237}, false);
    } else if (button == u"Command6") {
        run([this, &link] {
            link.setLog(QString());
            m_context.setText("LogText_Verify", QString());
            const TransferLink::Answer answer =
                link.readBlock(196, MapText::blockSize, TransferLink::ReadVariant::VerifyRead);
            if (answer.received)
                m_context.append("LogText_Verify",
                                 MapText::blockSection(QStringLiteral("START~1"),
                                                       QStringLiteral("END~1"), answer.data,
                                                       answer.checksum, answer.checksumGood));
        });
    } else if (button == u"Command7") {
        run([&link] {
            if (link.line().isOpen())
                link.line().write(QByteArray(1, char(233)));
        });
    } else if (button == u"Command8") {
        run([this, &link] {
            link.setLog(QString());
            m_state.transferFailed = false;
            link.sendCommand(193);
            link.sendCommand(195);
        });
    } else if (button == u"Command10") {
        m_state.incN = 254;
    } else if (button == u"Command11") {
        // Past the end of a buffer there is nothing to show but that.
        const int at = m_state.incN;
        const auto byteAt = [at](const QByteArray &buffer) {
            return at < buffer.size() ? hex(uchar(buffer.at(at))) : QStringLiteral("(none)");
        };
        link.appendLog(QStringLiteral("incN =") + QString::number(at) +
                       QStringLiteral(" IO_Buf(incN)= ") + byteAt(m_state.ioBuf) + br +
                       QStringLiteral("incN =") + QString::number(at) +
                       QStringLiteral(" IOmem_Buf(incN)= ") + byteAt(m_state.ioMemBufLarge) + br +
                       br);
        ++m_state.incN;
    }
}

void ProgrammerModel::toggleDescription()
{
    const QString box = m_kind == Kind::Capture ? QStringLiteral("LogText")
                                                : QStringLiteral("Text_ID");
    m_panel.setVisible(box, !m_panel.isVisible(box));
}

bool ProgrammerModel::requestLeave()
{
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
