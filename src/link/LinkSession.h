#pragma once

#include "AdapterIdentity.h"
#include "KeyCodes.h"
#include "PortPreferences.h"
#include "ScreenReceiver.h"
#include "SessionMessages.h"

#include "common/Operator.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class AdapterWatch;
class SerialLine;

// What the layers above the link do with the screens: the live display, or the command line's
// decoder. Every hook has a harmless default.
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
};

// The session with the ECU on a serial line: Connect and Disconnect, the status tick and the
// link watchdog, the screen receiver as the line's receive handler, the key senders and the
// bytes the link writes itself, the hand-over to transfer mode and the ECU type check. It knows
// no window: what happens to the session is reported by the signals below, and the
// application paints the main window from them.
//
// When the tuner asked for it, a line lost while the stream runs is not the end: the session
// waits for the same adapter (the identity taken at Connect) to come back, reopens it with the
// same settings and restarts the stream. Never during a transfer, never another device; Esc,
// Disconnect or the time limit end the wait as the lost line would have ended the session.
class LinkSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int statusTickMs = 250;
    static constexpr int watchdogMs = 1000;
    static constexpr int watchdogAfterTransferMs = 2000;
    // A device found again that would not open yet is tried again this soon (then less often).
    static constexpr int reopenRetryMs = 100;

    // What the ECU says it is busy with, in characters 30 to 36 of a screen.
    enum class EcuBusy { None, Saving, DataLog };
    Q_ENUM(EcuBusy)

    LinkSession(SerialLine &line, Operator &op, QObject *parent = nullptr);
    ~LinkSession() override;

    void setConsumer(ScreenConsumer *consumer) { m_consumer = consumer; }

    SerialLine &line() { return m_line; }
    ScreenReceiver &receiver() { return m_receiver; }
    bool linkConnected() const { return m_linkConnected; }
    bool transferMode() const { return m_transferMode; }
    void setTransferMode(bool on) { m_transferMode = on; }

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

    // The reconnect choice of the sessions from now on; without one, each Connect follows the
    // choice stored for its Com number.
    void setReconnectChoice(const PortPreferences::Reconnect &choice);
    // Something besides a transfer that a lost line must end (a capture sweep): while it
    // says true, the session does not wait for the adapter.
    void setReconnectVeto(std::function<bool()> veto) { m_reconnectVeto = std::move(veto); }
    AdapterWatch &adapterWatch() { return *m_watch; }
    // The identity of the session's adapter, taken at Connect when reconnecting is on.
    const AdapterIdentity &adapterIdentity() const { return m_identity; }
    bool reconnecting() const { return m_reconnecting; }
    // The returns of this session's adapter since Connect.
    int reconnects() const { return m_reconnects; }
    // "Waiting for /dev/ttyUSB0 to come back... (Esc to stop)", the count of returns, or
    // nothing.
    QString reconnectStatus() const;
    // Esc: the wait ends, and with it the session, as the lost line would have ended it.
    void stopReconnecting();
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

    // What the ECU is busy with according to the screen being received.
    EcuBusy ecuBusy() const;
    // The session's state back to disconnected, reported by disconnected(lineClosed).
    void setDisconnected(bool lineClosed = false);
    void resetLinkState();

signals:
    void firmwareWindowRequested();
    // Connect was asked for, or the connect button toggled: keys for the ECU come next.
    void keyInputExpected();
    // Connect opened a closed port.
    void lineOpened(const QString &portSettings, int commPort);
    // Connect sent "*" and the receiver starts anew: screens are expected.
    void connecting();
    // The session is over (or was never on). `lineClosed`: the session itself closed an open
    // line with "q" just now.
    void disconnected(bool lineClosed);
    // A key code went out.
    void keySent();
    // The status tick, with what the ECU says it is busy with.
    void statusChecked(LinkSession::EcuBusy busy);
    // A character joined the REF text being received, now `length` characters long.
    void refProgress(int length);
    // A REF text was filed (any kind): the page is to be drawn again.
    void refFiled();
    // A REF text with a map block ("Z"/"z") was filed.
    void mapBlockReceived(const QString &block);
    // A REF text with the ECU's log was filed (and answered).
    void ecuLogReceived(const QString &log);
    // A screen ended (whole or not); the ordinary REF text received last.
    void screenReceived(const QString &refText);
    // A whole screen was displayed; its configuration byte and ECU type, before the type is
    // checked.
    void screenDisplayed(int configByte, QChar ecuType);
    // The line was lost and the session waits for `device` to come back.
    void reconnectWaiting(const QString &device);
    // The adapter is back under `device`, the stream asked for again; `count` returns so far.
    void reconnected(const QString &device, int count);
    void reconnectStatusChanged(const QString &text);
    // The session ended without its adapter: why it was not waited for, or why the wait ended
    // ("it did not come back within 60 s", an ambiguity, "the wait was stopped").
    void reconnectEnded(const QString &why);

private:
    void onCommEvent(int cause);
    void onLineFailed(const QString &error);
    void waitForAdapter();
    void adapterFound(const QString &path);
    // The wait is over without the adapter, for `why`: the session ends with the lost line's
    // box, `sayInBox` (an ambiguity) said in it.
    void endReconnect(const QString &why, const QString &sayInBox);
    static QString waitStopped();
    void cancelReconnect();
    void reportLineLost(const QString &why);
    void handleCharacter(QChar character);
    void endOfScreen();
    void receiveError(int cause);
    void reportPortNotAvailable();
    void portNotAvailable();
    void writeByte(char byte);

    SerialLine &m_line;
    Operator &m_operator;
    ScreenConsumer *m_consumer = nullptr;
    ScreenReceiver m_receiver;
    QTimer m_timer1;
    QTimer m_timer2;
    bool m_linkConnected = false;
    bool m_transferMode = false;
    SessionMessages m_messages;

    std::unique_ptr<AdapterWatch> m_watch;
    AdapterIdentity m_identity;
    PortPreferences::Reconnect m_reconnect;
    bool m_reconnectFixed = false; // set by setReconnectChoice(), not read per Com number
    std::function<bool()> m_reconnectVeto;
    bool m_reconnecting = false;
    int m_reconnects = 0;
    // A whole screen came since the last Connect or 253: the ECU is in its stream.
    bool m_streamSeen = false;
    // The device the adapter came back under, until its first screen.
    QString m_unansweredReturn;
    // Why the adapter, found again, would not open; how often it was tried.
    QString m_reopenFailure;
    int m_reopenTries = 0;
    struct LostLine
    {
        int commPort = 0;
        QString device;
        QString error;
    } m_lost;
};
