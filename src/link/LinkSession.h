#pragma once

#include "KeyCodes.h"
#include "ScreenReceiver.h"

#include "common/ControlPanel.h"
#include "common/Operator.h"

#include <QObject>
#include <QTimer>

#include <optional>

class SerialLine;

// What the layers above the link do with the screens and the session's layouts: the live
// display, the table view, the logs, the help texts. Every hook has a harmless default.
class ScreenConsumer
{
public:
    virtual ~ScreenConsumer() = default;
    // The display chain of one complete screen; false when it failed (a screen naming a
    // control that does not exist), which the session reports as a receive error.
    virtual bool displayScreen() { return true; }
    // The configuration byte of the last decoded screen (bit 4: the ECU keeps a log).
    virtual int configByte() const { return 0; }
    // The decoded values go back to their blank texts.
    virtual void resetDecodedValues() {}
    virtual void showDisconnectedLayout() {}
    virtual void showConnectedLayout() {}
};

// The session with the ECU on the main window's serial line: Connect and Disconnect, the
// status tick and the link watchdog, the screen receiver as the line's receive handler, the
// key senders and the bytes the link writes itself, and the two layouts of the main window.
// Controls are addressed by their documented names on the control panel.
class LinkSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int statusTickMs = 250;
    static constexpr int watchdogMs = 1000;
    static constexpr int watchdogAfterTransferMs = 2000;

    LinkSession(SerialLine &line, ControlPanel &panel, Operator &op, QObject *parent = nullptr);

    void setConsumer(ScreenConsumer *consumer) { m_consumer = consumer; }

    SerialLine &line() { return m_line; }
    ScreenReceiver &receiver() { return m_receiver; }
    bool linkConnected() const { return m_linkConnected; }
    bool transferMode() const { return m_transferMode; }
    void setTransferMode(bool on) { m_transferMode = on; }
    // The port dialog's echo choice; kept for the run, it has no effect on the link.
    bool echoFlag() const { return m_echo; }
    void setEchoFlag(bool echo) { m_echo = echo; }
    bool sweepBusy() const { return m_sweepBusy; }
    void setSweepBusy(bool busy) { m_sweepBusy = busy; }
    bool quickLogActive() const { return m_quickLogActive; }
    void setQuickLogActive(bool on) { m_quickLogActive = on; }

    // The watchdog's interval: longer once a programmer window has handed the line back.
    void setWatchdogInterval(int ms) { m_timer2.setInterval(ms); }
    QTimer &statusTimer() { return m_timer1; }
    QTimer &watchdogTimer() { return m_timer2; }

    // Connect: open the port (or reopen it), send "*", reset the receiver.
    void connectLink();
    // Why a line did not open, and what the tuner can do about it.
    static QString whyNotOpen(const SerialLine &line);
    // The Disconnect menu entry: "q", close, disconnected layout.
    void disconnectLink();
    // The main window closes: "q" before the port closes, the timers stop.
    void closeForExit();
    // "q" and the timers stopped, the port left open so the characters already on their way
    // can still be read.
    void endStream();
    // The LOGonOFF button.
    void toggleConnection();
    // A click on the programmer display while the port is closed: the line goes straight to
    // transfer mode for the firmware window. True when it did.
    bool programmerDisplayClicked();

    // A programmer window takes the line: the watchdog stops, the receive handler ignores the
    // line, 253 goes out and the line reads bytes one at a time.
    void enterTransferMode();
    // The line back to the screen stream's text input; nothing is written.
    void restoreScreenInput();
    // The session ends without a byte more (the ECU would take any as block data): the port
    // closes without "q".
    void dropLine();
    // Leaves transfer mode and restarts the stream: 252 (and "M" when asked), the watchdog on
    // its longer interval.
    void resumeStream(bool mainScreen);

    // The one sender of key codes: nothing on a closed port.
    void sendKey(QChar key);
    void send(Key key) { sendKey(keyCode(key)); }

    // Timer ticks, public so tests can run them directly.
    void statusTick();
    void watchdogTick();

    void showDisconnectedLayout();
    void showConnectedLayout();
    void resetLinkState();

signals:
    void firmwareWindowRequested();
    // The layouts were shown: the layers above add their part (help texts, ...).
    void disconnectedLayoutShown();
    void connectedLayoutShown();

private:
    void onCommEvent(int cause);
    void onLineFailed(const QString &error);
    void handleCharacter(QChar character);
    void endOfScreen();
    void receiveError(int cause);
    void reportPortNotAvailable();
    void portNotAvailable();
    void writeByte(char byte);
    // A message about the stream or the session, one box at a time (see the .cpp).
    void postMessage(const QString &text, Operator::Icon icon, bool endsSession);
    void showPendingMessages();

    SerialLine &m_line;
    ControlPanel &m_panel;
    Operator &m_operator;
    // Controls the receive handler writes for every screen or character.
    ControlPanel::Handle m_sendLamp, m_receiveLamp, m_rawRef, m_rxData, m_loadLog, m_viewLog,
        m_saveMaps;
    ScreenConsumer *m_consumer = nullptr;
    ScreenReceiver m_receiver;
    QTimer m_timer1;
    QTimer m_timer2;
    bool m_linkConnected = false;
    bool m_transferMode = false;
    bool m_echo = false;
    bool m_sweepBusy = false;
    bool m_quickLogActive = false;
    struct PendingMessage
    {
        QString text;
        Operator::Icon icon;
        bool endsSession;
    };
    std::optional<PendingMessage> m_pendingMessage;
    bool m_messageOpen = false;
    bool m_messageScheduled = false;
};
