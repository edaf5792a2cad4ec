/*
 * Runs one ECU session over a SerialLine. Connect opens the line and sends the start byte,
 * received characters go one at a time through the ScreenReceiver, and each complete screen is
 * displayed and checked for a known ECU type. The status tick arms the watchdog while the line is
 * open, and the watchdog ends a session whose ECU went quiet while not busy. Transfer mode gives
 * the line to a programmer window and mutes the receive handler until resumeStream. When the line
 * fails mid-stream and waiting is allowed, AdapterWatch looks for the same adapter; adapterFound
 * then reopens it and restarts the stream, or endReconnect ends the session.
 */
#include "LinkSession.h"

#include "AdapterWatch.h"
#include "common/Operator.h"
#include "common/TextCodec.h"
#include "EcuRules.h"
#include "SerialLine.h"

#include <algorithm>

// Timer 1 is the status tick and timer 2 the watchdog. The messages object receives a check of
// whether the line is open. An ambiguity ends the wait with the same text as both the reason and
// the box's message.
LinkSession::LinkSession(SerialLine &line, Operator &op, QObject *parent)
    : QObject(parent), m_line(line), m_operator(op),
      m_messages(op, [this] { return m_line.isOpen(); }), m_watch(new AdapterWatch)
{
    m_timer1.setInterval(statusTickMs);
    m_timer2.setInterval(watchdogMs);
    connect(&m_timer1, &QTimer::timeout, this, &LinkSession::statusTick);
    connect(&m_timer2, &QTimer::timeout, this, &LinkSession::watchdogTick);
    connect(&m_line, &SerialLine::commEvent, this, &LinkSession::onCommEvent);
    connect(&m_line, &SerialLine::lineFailed, this, &LinkSession::onLineFailed);
    connect(m_watch.get(), &AdapterWatch::found, this, &LinkSession::adapterFound);
    connect(m_watch.get(), &AdapterWatch::ambiguous, this,
            [this](const QString &why) { endReconnect(why, why); });
    // With a 60 s limit, the reason reads "it did not come back within 60 s".
    connect(m_watch.get(), &AdapterWatch::timedOut, this, [this] {
        // A device that came back but would not open is worth naming in the box.
        endReconnect(
            QStringLiteral("it did not come back within %1 s").arg(m_reconnect.timeoutSeconds),
            m_reopenFailure);
    });
}

LinkSession::~LinkSession() = default;

void LinkSession::writeByte(char byte)
{
    m_line.write(QByteArray(1, byte));
}

void LinkSession::connectLink()
{
    // Emitted first, so it also comes out when Connect stops early on a failed open or during a
    // wait.
    emit keyInputExpected();
    if (m_reconnecting)
        return; // the session goes on: Esc or Disconnect end the wait
    // An open line is closed and reopened. This counts as a restart, not a new open: no beep, no
    // lineOpened, and the reconnect choice and count stay as they were.
    if (m_line.isOpen()) {
        m_line.close();
        if (!m_line.open()) {
            portNotAvailable();
            return;
        }
        writeByte(LinkByte::startStream);
        m_streamSeen = false;
    } else {
        // An empty openInstead comes before the open, as in setDisconnected; adapterFound gives it
        // the found path instead.
        m_line.openInstead({});
        if (!m_line.open()) {
            portNotAvailable();
            return;
        }
        writeByte(LinkByte::startStream);
        if (!m_reconnectFixed)
            m_reconnect = PortPreferences::storedReconnect(m_line.commPort());
        // Only a fresh open starts the return count at zero.
        m_reconnects = 0;
        m_streamSeen = false;
        m_linkConnected = true;
        m_operator.beep();
        emit lineOpened(m_line.settings(), m_line.commPort());
    }
    // What tells this adapter from any other, while it is surely the one plugged in.
    m_identity = m_reconnect.on ? m_watch->identify(m_line.devicePath()) : AdapterIdentity();
    // Both branches reset the receiver, so the first screen after Connect is read from a clean
    // start.
    resetLinkState();
    emit connecting();
}

QString LinkSession::whyNotOpen(const SerialLine &line)
{
    return SerialLine::openFailureReason(line.openFailure());
}

// Beeps and shows the box but leaves the session state alone. portNotAvailable adds the reset to
// disconnected; programmerDisplayClicked uses this alone.
void LinkSession::reportPortNotAvailable()
{
    m_operator.beep();
    // Which port, which device, why, and what the tuner can do about it.
    const QString why = whyNotOpen(m_line);
    // For Com 3 on /dev/ttyUSB0, one line reads "Com 3 (/dev/ttyUSB0): " and the reason, followed
    // by the line's error string in parentheses.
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
    setDisconnected();
}

void LinkSession::disconnectLink()
{
    // During a wait the line is already closed, so Disconnect only ends the wait.
    if (m_reconnecting) {
        endReconnect(waitStopped(), {});
        return;
    }
    if (m_line.isOpen()) {
        writeByte(LinkByte::endSession);
        m_line.close();
        m_operator.beep();
        setDisconnected(true);
        return;
    }
    setDisconnected();
}

// The port stays open here; closeForExit closes it afterwards.
void LinkSession::endStream()
{
    cancelReconnect();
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
    if (m_reconnecting) {
        endReconnect(waitStopped(), {});
    } else if (m_linkConnected) {
        writeByte(LinkByte::endSession);
        m_line.close();
        m_operator.beep();
        setDisconnected(true);
    } else {
        connectLink();
    }
    emit keyInputExpected();
}

bool LinkSession::programmerDisplayClicked()
{
    // Refused while the line is open or a wait runs. The session never becomes connected here, so
    // a line lost in this mode is never waited for.
    if (m_line.isOpen() || m_reconnecting)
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
    // The ECU sends no screens in transfer mode, so the watchdog would fire. Clearing the
    // unanswered return keeps a later watchdog from blaming it.
    m_timer2.stop();
    m_transferMode = true;
    // The ECU leaves the stream: only its screens show it back in it.
    m_streamSeen = false;
    m_unansweredReturn.clear();
    writeByte(LinkByte::enterTransfer);
    m_line.setInputLength(1);
    m_line.setReceiveThreshold(1);
}

// These input settings are the ones transfer mode uses too; only the flag changes, and with it
// onCommEvent reads the line again.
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
    // Reported as disconnected(false) even though the line was closed just above.
    setDisconnected();
}

void LinkSession::resumeStream(bool mainScreen)
{
    restoreScreenInput();
    writeByte(LinkByte::leaveTransfer);
    if (mainScreen)
        sendKey(keyCode(Key::MainScreen));
    // The interval stays at 2000 ms afterwards, and statusTick re-arms at it, until
    // setWatchdogInterval changes it.
    m_timer2.setInterval(watchdogAfterTransferMs);
    m_timer2.start();
}

void LinkSession::sendKey(QChar key)
{
    if (!m_line.isOpen())
        return;
    m_line.writeText(QString(key));
    // Emitted only when the line was open and the code was written.
    emit keySent();
}

// The busy word must match exactly: " Saving" keeps its leading space, and both words are seven
// characters long. Any other text, empty included, gives None.
LinkSession::EcuBusy LinkSession::ecuBusy() const
{
    const QString busy = m_receiver.busyWord();
    if (busy == u" Saving")
        return EcuBusy::Saving;
    if (busy == u"DataLog")
        return EcuBusy::DataLog;
    return EcuBusy::None;
}

void LinkSession::statusTick()
{
    // onCommEvent stops the watchdog at each receive event, and this re-arms it within 250 ms. So
    // it fires only after about watchdogMs without any received event.
    if (m_line.isOpen()) {
        // Arming an armed watchdog does not restart its count.
        if (!m_timer2.isActive())
            m_timer2.start();
    } else if (!m_reconnecting) {
        // A closed line with no wait running is reset to disconnected on every tick.
        setDisconnected();
    }
    // Emitted on every tick, whatever the line state.
    emit statusChecked(ecuBusy());
}

void LinkSession::watchdogTick()
{
    // An ECU that is saving or logging, or a line in transfer mode, may stay silent without ending
    // the session.
    if (ecuBusy() == EcuBusy::None && !m_transferMode) {
        // An adapter back whose ECU stayed silent: the lost line was not recovered after all.
        const QString back = std::exchange(m_unansweredReturn, {});
        disconnectLink();
        // disconnectLink leaves timer 2 running, so it is stopped here.
        m_timer2.stop();
        // An ordinary silence ends the session with no box; only a silent return is reported.
        if (back.isEmpty())
            return;
        const QString why = QStringLiteral("%1 came back, but the E.C.U. sent nothing on it");
        emit reconnectEnded(why.arg(back));
        reportLineLost(why.arg(back));
    }
}

void LinkSession::setDisconnected(bool lineClosed)
{
    // Read before cancelReconnect clears m_reconnecting, which reconnectStatus depends on; the
    // empty status goes out only when some text was showing.
    const bool statusShown = !reconnectStatus().isEmpty();
    cancelReconnect();
    m_line.openInstead({});
    m_reconnects = 0;
    m_unansweredReturn.clear();
    if (statusShown)
        emit reconnectStatusChanged(QString());
    m_linkConnected = false;
    m_transferMode = false;
    resetLinkState();
    emit disconnected(lineClosed);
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
    // Any receive event restarts the watchdog's count.
    m_timer2.stop();
    char taken[64]; // the stream is read a character per event
    const qint64 count = m_line.read(taken, sizeof taken);
    // A receive event that yields nothing is a receive error; the session stays connected.
    if (count <= 0) {
        receiveError(cause);
        return;
    }
    for (qint64 i = 0; i < count; ++i) {
        handleCharacter(QChar(uchar(taken[i])));
        // A wrong ECU type disconnects, and a screen can lead to transfer mode. In either case the
        // rest of this read is dropped rather than decoded.
        if (m_transferMode || !m_line.isOpen())
            break;
    }
}

void LinkSession::handleCharacter(QChar character)
{
    switch (m_receiver.receive(character)) {
    case ScreenReceiver::Event::RefCharacter:
        emit refProgress(int(m_receiver.refBuffer().size()));
        break;
    case ScreenReceiver::Event::RefFiled:
        emit refFiled();
        if (m_receiver.lastRefKind() == ScreenReceiver::RefKind::MapBlock) {
            emit mapBlockReceived(m_receiver.mapBlock());
        } else if (m_receiver.lastRefKind() == ScreenReceiver::RefKind::EcuLog) {
            // The ECU log is answered with "*" before the signal goes out.
            sendKey(keyCode(Key::LogReceived));
            emit ecuLogReceived(m_receiver.ecuLog());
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
    // Emitted for every ended screen; only a complete one is displayed and type-checked.
    emit screenReceived(m_receiver.refText());
    if (!m_receiver.screenComplete())
        return;

    // A failed display counts as a receive error, and the screen is not marked ready.
    if (m_consumer && !m_consumer->displayScreen()) {
        receiveError(SerialLine::ReceiveEvent);
        return;
    }
    const QChar type = m_receiver.ecuTypeLetter();
    emit screenDisplayed(m_consumer ? m_consumer->configByte() : 0, type);
    // A type letter past 'A', such as 'B', ends the session with the incompatibility message.
    if (!EcuRules::known(type)) {
        m_operator.beep();
        resetLinkState();
        disconnectLink();
        m_messages.post(QStringLiteral("Software NOT compatible with current Quorvanta ECU TYPE."),
                        Operator::Icon::Error, true);
        return;
    }
    // A known type shows the stream is running. m_streamSeen then allows a later wait, and
    // clearing m_unansweredReturn marks a return as answered.
    m_streamSeen = true;
    m_unansweredReturn.clear();
    m_receiver.markScreenReady();
}

// Beeps, resets the receiver and decoded values, and posts the cause number; the connection state
// is left as it is.
void LinkSession::receiveError(int cause)
{
    m_operator.beep();
    resetLinkState();
    m_messages.post(QStringLiteral("ON Comm Error # ") + QString::number(cause),
                    Operator::Icon::Error, false);
}

void LinkSession::onLineFailed(const QString &error)
{
    m_lost = {m_line.commPort(), m_line.devicePath(), error};
    // Only the stream comes back by itself: a transfer (or a capture) lost with the line is
    // for the tuner to judge, and after a stop inside a block nothing more may be sent. An ECU
    // not seen streaming since the last Connect or 253 (the firmware window gives the line back
    // without a 252; a 252 may be lost with the line) may still be in transfer mode.
    QString why;
    if (m_linkConnected && m_reconnect.on && !m_transferMode && m_streamSeen &&
        !(m_reconnectVeto && m_reconnectVeto()) && !m_identity.isNull()) {
        // A non-empty ambiguity stops the wait before it starts, and its text goes to both the
        // signal and the box.
        why = m_identity.ambiguity();
        if (why.isEmpty()) {
            waitForAdapter();
            return;
        }
        emit reconnectEnded(why);
    }
    // The port is already closed: the session ends as after a silence, and says why.
    disconnectLink();
    m_timer2.stop();
    reportLineLost(why);
}

void LinkSession::reportLineLost(const QString &why)
{
    m_messages.post(SessionMessages::lineLost(m_lost.commPort, m_lost.device, m_lost.error, why),
                    Operator::Icon::Error, true);
}

// The session is marked waiting and not connected, so statusTick leaves it alone while the line is
// closed. The watch gets the limit in milliseconds: 60 s gives 60000.
void LinkSession::waitForAdapter()
{
    m_reopenFailure.clear();
    m_reopenTries = 0;
    m_reconnecting = true;
    m_linkConnected = false;
    m_timer2.stop();
    resetLinkState();
    emit reconnectWaiting(m_lost.device);
    emit reconnectStatusChanged(reconnectStatus());
    m_watch->start(m_identity, m_reconnect.timeoutSeconds * 1000);
}

void LinkSession::adapterFound(const QString &path)
{
    // Reports that come after the wait ended, or while a line is open, are ignored.
    if (!m_reconnecting || m_line.isOpen())
        return;
    m_line.openInstead(path);
    if (!m_line.open()) {
        // Found before the system let it be opened (its permissions come a moment later, a
        // modem manager may probe it for a while): tried again, less often as time goes on.
        const QString failure = QStringLiteral("%1 came back but could not be opened: %2")
                                    .arg(path, whyNotOpen(m_line));
        // The status is emitted again only when the failure text changed, so an identical repeated
        // failure stays quiet.
        if (std::exchange(m_reopenFailure, failure) != failure)
            emit reconnectStatusChanged(reconnectStatus());
        // The delay doubles per try, at most four times, and is capped at the backstop: 100, 200,
        // 400, 500, 500 ms.
        m_watch->lookSoon(
            std::min(reopenRetryMs << std::min(m_reopenTries++, 4), AdapterWatch::backstopMs));
        return;
    }
    // The path stays in m_unansweredReturn until a complete screen of a known type clears it;
    // otherwise the watchdog reports the silent return.
    m_watch->stop();
    m_reconnecting = false;
    m_linkConnected = true;
    m_unansweredReturn = path;
    writeByte(LinkByte::startStream);
    if (!m_line.isOpen())
        return; // lost again at once: the session waits again, and this was no return
    ++m_reconnects;
    resetLinkState();
    emit reconnected(path, m_reconnects);
    emit reconnectStatusChanged(reconnectStatus());
    emit connecting();
}

QString LinkSession::waitStopped()
{
    return QStringLiteral("the wait was stopped");
}

void LinkSession::endReconnect(const QString &why, const QString &sayInBox)
{
    // Without a running wait this does nothing, so a second ending (a timeout after Esc) is not
    // reported twice.
    if (!m_reconnecting)
        return;
    setDisconnected();
    emit reconnectEnded(why);
    reportLineLost(sayInBox);
}

void LinkSession::cancelReconnect()
{
    // Emits nothing and leaves the line alone; setDisconnected and endStream call it.
    m_watch->stop();
    m_reconnecting = false;
}

void LinkSession::stopReconnecting()
{
    endReconnect(waitStopped(), {});
}

void LinkSession::setReconnectChoice(const PortPreferences::Reconnect &choice)
{
    // From now on connectLink skips storedReconnect for every fresh open.
    m_reconnect = choice;
    m_reconnectFixed = true;
}

QString LinkSession::reconnectStatus() const
{
    // While waiting with a failed reopen, the text is the waiting text, two spaces and the
    // failure. After two returns and no wait, it is "2 reconnects".
    if (m_reconnecting)
        return QStringLiteral("Waiting for %1 to come back... (Esc to stop)").arg(m_lost.device) +
               (m_reopenFailure.isEmpty() ? QString() : QStringLiteral("  ") + m_reopenFailure);
    if (m_reconnects == 0)
        return QString();
    return m_reconnects == 1 ? QStringLiteral("1 reconnect")
                             : QStringLiteral("%1 reconnects").arg(m_reconnects);
}
