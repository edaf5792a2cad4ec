#include "LinkSession.h"

#include "common/ControlPanel.h"
#include "common/MainControls.h"
#include "common/Operator.h"
#include "common/TextCodec.h"
#include "SerialLine.h"

namespace {

const QStringList arrowButtons = {MainControls::keypadLeft, MainControls::keypadUp,
                                  MainControls::keypadRight, MainControls::keypadDown};
const QStringList hiddenWhileDisconnected = {
    MainControls::dataFrame,          MainControls::gaugesFrame,
    MainControls::refPointsFrame,     MainControls::table,
    MainControls::tableSpare,         MainControls::mapChart,
    MainControls::touchFunctionsFrame};

} // namespace

LinkSession::LinkSession(SerialLine &line, ControlPanel &panel, Operator &op, QObject *parent)
    : QObject(parent), m_line(line), m_panel(panel), m_operator(op),
      m_sendLamp(panel.handle(MainControls::sendLamp)),
      m_receiveLamp(panel.handle(MainControls::receiveLamp)),
      m_rawRef(panel.handle(MainControls::rawRef)), m_rxData(panel.handle(MainControls::rxData)),
      m_loadLog(panel.handle(MainControls::loadEcuLogEntry)),
      m_viewLog(panel.handle(MainControls::viewEcuLogEntry)),
      m_saveMaps(panel.handle(MainControls::saveMapsEntry))
{
    m_timer1.setInterval(statusTickMs);
    m_timer2.setInterval(watchdogMs);
    connect(&m_timer1, &QTimer::timeout, this, &LinkSession::statusTick);
    connect(&m_timer2, &QTimer::timeout, this, &LinkSession::watchdogTick);
    connect(&m_line, &SerialLine::commEvent, this, &LinkSession::onCommEvent);
    connect(&m_line, &SerialLine::lineFailed, this, &LinkSession::onLineFailed);
}

void LinkSession::writeByte(char byte)
{
    m_line.write(QByteArray(1, byte));
}

void LinkSession::connectLink()
{
    m_panel.focus(MainControls::keyPressed);
    if (m_line.isOpen()) {
        m_line.close();
        if (!m_line.open()) {
            portNotAvailable();
            return;
        }
        writeByte(LinkByte::startStream);
    } else {
        if (!m_line.open()) {
            portNotAvailable();
            return;
        }
        writeByte(LinkByte::startStream);
        m_panel.setText(MainControls::help3, QStringLiteral("Port Settings: ") + m_line.settings() +
                                                 TextCodec::lineBreak +
                                                 QStringLiteral("Port Status: Com ") +
                                                 QString::number(m_line.commPort()));
        m_panel.setEnabled(MainControls::propertiesEntry, false);
        m_linkConnected = true;
        for (const char *name : {MainControls::displayLine1, MainControls::displayLine2,
                                 MainControls::programmerDisplay})
            m_panel.setBack(name, Colors::blue);
        m_operator.beep();
        m_panel.setText(MainControls::connectButton, QStringLiteral("Disconnect"));
        m_panel.setBack(MainControls::connectButton, Colors::green);
    }
    m_panel.setText(MainControls::displayLine1, QStringLiteral("<--Connecting-->"));
    m_panel.setText(MainControls::displayLine2, QString());
    m_panel.setText(MainControls::rawScreen, QString());
    resetLinkState();
    m_panel.setChecked(MainControls::connectEntry, true);
    m_panel.setChecked(MainControls::disconnectEntry, false);
    showConnectedLayout();
}

QString LinkSession::whyNotOpen(const SerialLine &line)
{
    return SerialLine::openFailureReason(line.openFailure());
}

void LinkSession::reportPortNotAvailable()
{
    m_operator.beep();
    // Which port, which device, why, and what the tuner can do about it.
    const QString why = whyNotOpen(m_line);
    m_operator.message(
        QStringLiteral(" COM Port not Avaiable ") + TextCodec::lineBreak +
            QStringLiteral(" Setup com # port in Properties screen") + TextCodec::lineBreak +
            TextCodec::lineBreak +
            QStringLiteral("Com %1 (%2): ").arg(m_line.commPort()).arg(m_line.devicePath()) + why +
            TextCodec::lineBreak + QStringLiteral("(%1)").arg(m_line.errorString()),
        Operator::Icon::Error);
}

void LinkSession::portNotAvailable()
{
    reportPortNotAvailable();
    showDisconnectedLayout();
}

void LinkSession::disconnectLink()
{
    if (m_line.isOpen()) {
        writeByte(LinkByte::endSession);
        m_line.close();
        m_panel.setText(MainControls::keyPressed, QString());
        m_operator.beep();
    }
    showDisconnectedLayout();
}

void LinkSession::endStream()
{
    m_timer1.stop();
    m_timer2.stop();
    if (m_line.isOpen())
        writeByte(LinkByte::endSession);
    m_linkConnected = false;
}

void LinkSession::closeForExit()
{
    endStream();
    m_line.close();
}

void LinkSession::toggleConnection()
{
    if (m_linkConnected) {
        writeByte(LinkByte::endSession);
        m_line.close();
        m_panel.setText(MainControls::keyPressed, QString());
        m_operator.beep();
        showDisconnectedLayout();
    } else {
        connectLink();
    }
    m_panel.focus(MainControls::keyPressed);
}

bool LinkSession::programmerDisplayClicked()
{
    if (m_line.isOpen())
        return false;
    if (!m_line.open()) {
        reportPortNotAvailable();
        return false;
    }
    writeByte(LinkByte::startStream);
    enterTransferMode();
    emit firmwareWindowRequested();
    return true;
}

void LinkSession::enterTransferMode()
{
    m_timer2.stop();
    m_transferMode = true;
    writeByte(LinkByte::enterTransfer);
    m_line.setInputLength(1);
    m_line.setReceiveThreshold(1);
}

void LinkSession::restoreScreenInput()
{
    m_line.setInputLength(1);
    m_line.setReceiveThreshold(1);
    m_transferMode = false;
}

void LinkSession::dropLine()
{
    m_line.close();
    m_timer2.stop();
    showDisconnectedLayout();
}

void LinkSession::resumeStream(bool mainScreen)
{
    restoreScreenInput();
    writeByte(LinkByte::leaveTransfer);
    if (mainScreen)
        sendKey(keyCode(Key::MainScreen));
    m_timer2.setInterval(watchdogAfterTransferMs);
    m_timer2.start();
}

void LinkSession::sendKey(QChar key)
{
    if (!m_line.isOpen())
        return;
    m_line.writeText(QString(key));
    m_panel.setBack(m_sendLamp, Colors::red);
    m_panel.focus(MainControls::keyPressed);
}

void LinkSession::statusTick()
{
    m_panel.setBack(MainControls::sendLamp, Colors::green);
    if (m_line.isOpen()) {
        // Arming an armed watchdog does not restart its count.
        if (!m_timer2.isActive())
            m_timer2.start();
    } else {
        showDisconnectedLayout();
    }
    const QString busy = m_receiver.busyWord();
    if (busy == u" Saving") {
        m_panel.setText(MainControls::displayLine1, QStringLiteral("Saving Program.."));
        m_panel.setBack(MainControls::displayLine1, Colors::red);
    } else if (busy == u"DataLog") {
        m_panel.setText(MainControls::displayLine1, QStringLiteral("Loading DataLOG.."));
        m_panel.setBack(MainControls::displayLine1, Colors::red);
    }
}

void LinkSession::watchdogTick()
{
    const QString busy = m_receiver.busyWord();
    if (busy != u"DataLog" && busy != u" Saving" && !m_transferMode) {
        disconnectLink();
        m_timer2.stop();
    }
}

void LinkSession::showDisconnectedLayout()
{
    m_panel.setVisible(MainControls::touchKeysFrame, false);
    m_panel.setEnabled(MainControls::propertiesEntry, true);
    m_linkConnected = false;
    m_panel.setChecked(MainControls::connectEntry, false);
    m_transferMode = false;
    m_sweepBusy = false;
    m_panel.setChecked(MainControls::disconnectEntry, true);
    m_panel.setEnabled(MainControls::saveMapsEntry, false);
    m_quickLogActive = false;

    for (const char *name :
         {MainControls::displayLine1, MainControls::displayLine2, MainControls::programmerDisplay})
        m_panel.setBack(name, Colors::darkGrey);
    for (const QString &name : arrowButtons)
        m_panel.setBack(name, Colors::darkGrey);
    m_panel.setText(MainControls::displayLine1, QStringLiteral("NO CONNECTION"));
    m_panel.setText(MainControls::displayLine2, QString());
    m_panel.setText(MainControls::rxData, QString());
    m_panel.setText(MainControls::connectButton, QStringLiteral("Connect"));
    m_panel.setBack(MainControls::connectButton, Colors::red);
    for (const char *dial : MainControls::dials)
        m_panel.setBack(dial, Colors::lightBlue);

    m_panel.setVisible(MainControls::helpFrame, true);
    for (const QString &name : hiddenWhileDisconnected)
        m_panel.setVisible(name, false);
    if (m_consumer)
        m_consumer->showDisconnectedLayout();
    resetLinkState();
    emit disconnectedLayoutShown();
}

void LinkSession::showConnectedLayout()
{
    m_panel.setVisible(MainControls::dataFrame, true);
    m_panel.setVisible(MainControls::gaugesFrame, true);
    for (const char *dial : MainControls::dials)
        m_panel.setBack(dial, Colors::darkGrey);
    if (m_consumer)
        m_consumer->showConnectedLayout();
    emit connectedLayoutShown();
}

void LinkSession::resetLinkState()
{
    m_receiver.reset();
    if (m_consumer)
        m_consumer->resetDecodedValues();
}

void LinkSession::onCommEvent(int cause)
{
    if (m_transferMode)
        return; // a transfer window owns the line
    if (cause != SerialLine::ReceiveEvent)
        return;
    m_timer2.stop();
    char taken[64]; // the stream is read a character per event
    const qint64 count = m_line.read(taken, sizeof taken);
    if (count <= 0) {
        receiveError(cause);
        return;
    }
    for (qint64 i = 0; i < count; ++i) {
        handleCharacter(QChar(uchar(taken[i])));
        if (m_transferMode || !m_line.isOpen())
            break;
    }
}

void LinkSession::handleCharacter(QChar character)
{
    switch (m_receiver.receive(character)) {
    case ScreenReceiver::Event::RefCharacter:
        m_panel.setText(m_rxData, QString::number(m_receiver.refBuffer().size()));
        break;
    case ScreenReceiver::Event::RefFiled:
        if (m_receiver.lastRefKind() == ScreenReceiver::RefKind::EcuLog) {
            sendKey(keyCode(Key::LogReceived));
            m_panel.setEnabled(m_viewLog, true);
        }
        break;
    case ScreenReceiver::Event::ScreenEnded:
        endOfScreen();
        break;
    case ScreenReceiver::Event::None:
        break;
    }
}

void LinkSession::endOfScreen()
{
    if (ControlPanel::hasBack(m_receiveLamp, Colors::green))
        m_panel.setBack(m_receiveLamp, Colors::red);
    else if (ControlPanel::hasBack(m_receiveLamp, Colors::red))
        m_panel.setBack(m_receiveLamp, Colors::green);
    if (m_rawRef->visible)
        m_panel.setText(m_rawRef, m_receiver.refText());
    if (!m_receiver.screenComplete())
        return;

    // The header comes first in the display chain: it names the ECU type.
    m_receiver.ecuType = m_receiver.lastScreen().left(1);
    if (m_consumer && !m_consumer->displayScreen()) {
        receiveError(SerialLine::ReceiveEvent);
        return;
    }
    const int config = m_consumer ? m_consumer->configByte() : 0;
    if (config & 16) {
        m_panel.setEnabled(m_loadLog, true);
    } else {
        m_panel.setEnabled(m_loadLog, false);
        m_panel.setEnabled(m_viewLog, false);
    }

    const QChar type = m_receiver.ecuType.isEmpty() ? QChar() : m_receiver.ecuType.at(0);
    const bool compatible = type >= u'0' && type <= u'A';
    if (!compatible) {
        m_operator.beep();
        resetLinkState();
        disconnectLink();
        postMessage(QStringLiteral("Software NOT compatible with current Quorvanta ECU TYPE."),
                    Operator::Icon::Error, true);
        return;
    }
    if (type == u'A' || type == u'6' || type == u'4')
        m_panel.setEnabled(m_saveMaps, true);
    m_receiver.screenReady = true;
}

void LinkSession::receiveError(int cause)
{
    m_operator.beep();
    resetLinkState();
    postMessage(QStringLiteral("ON Comm Error # ") + QString::number(cause), Operator::Icon::Error,
                false);
}

void LinkSession::onLineFailed(const QString &error)
{
    // The port is already closed: the session ends as after a silence, and says why.
    const QString device = m_line.devicePath();
    disconnectLink();
    m_timer2.stop();
    postMessage(QStringLiteral("The connection to the ECU on Com %1 (%2) was lost: the adapter was "
                               "unplugged or stopped answering. Plug it in again and press F1.")
                        .arg(m_line.commPort())
                        .arg(device) +
                    TextCodec::lineBreak + QStringLiteral("(%1)").arg(error),
                Operator::Icon::Error, true);
}

void LinkSession::postMessage(const QString &text, Operator::Icon icon, bool endsSession)
{
    // One box at a time. A box about the stream is dropped while another is waiting or open;
    // the box that ends the session takes the place of one still waiting, or follows the one
    // open.
    if (m_pendingMessage && (!endsSession || m_pendingMessage->endsSession))
        return;
    if (!endsSession && m_messageOpen)
        return;
    m_pendingMessage = PendingMessage{text, icon, endsSession};
    if (!m_messageOpen && !m_messageScheduled) {
        m_messageScheduled = true;
        // Shown once the current handler has returned: no box opens inside the receive
        // handler, and the stream keeps being read while it is open.
        QTimer::singleShot(0, this, &LinkSession::showPendingMessages);
    }
}

void LinkSession::showPendingMessages()
{
    m_messageScheduled = false;
    while (m_pendingMessage) {
        const PendingMessage message = *std::exchange(m_pendingMessage, std::nullopt);
        // A stream error of a session that has ended since says nothing worth a box.
        if (!message.endsSession && !m_line.isOpen())
            continue;
        m_messageOpen = true;
        m_operator.message(message.text, message.icon);
        m_messageOpen = false;
    }
}
