#pragma once

#include "ConsoleOperator.h"
#include "link/LinkSession.h"
#include "link/QtSerialLine.h"
#include "live/LiveValues.h"
#include "transfer/EcuProtocol.h"
#include "transfer/TransferState.h"

#include <QElapsedTimer>

#include <memory>

// The ECU on a device named on the command line, through the terminal's own session: "*"
// starts the stream, every screen is framed and decoded as the terminal decodes it, the ECU
// type is checked; the map commands take the line into transfer mode and speak the terminal's
// protocol on it. The link says its own problems in one line each, naming the device (the
// session's boxes are for the windows).
class CliLink : public QObject, public ScreenConsumer
{
    Q_OBJECT
public:
    // The serial device at `device`.
    CliLink(const QString &device, int baud);
    // A line of the caller's (a test's simulated ECU), kept open and closed here.
    CliLink(SerialLine &line, int baud);

    // Opens the device, starts the stream and waits for the first decoded screen (at most
    // `waitMs`, or until an interruption); false with the reason said when it did not come.
    bool connect(int waitMs = 3000);
    // The device would not take the line's settings (its speed).
    bool badSettings() const { return m_badSettings; }
    const LiveValues &values() const { return m_values; }
    quint64 screens() const { return m_screens; }
    qint64 msSinceLastScreen() const { return m_lastScreen.elapsed(); }
    // The line is gone and not being waited for.
    bool lost() const { return !m_line.isOpen() && !m_session.reconnecting(); }
    // After a lost line, wait up to `timeoutSeconds` for the same adapter to come back and
    // start its stream again.
    void reconnectFor(int timeoutSeconds) { m_session.setReconnectChoice({true, timeoutSeconds}); }
    bool reconnecting() const { return m_session.reconnecting(); }
    // The wait for the adapter ends here; the session with it.
    void stopWaiting() { m_session.stopReconnecting(); }
    QString device() const { return m_line.devicePath(); }

    // What the screens say of the engine and the ECU's type, for the rules of map transfers.
    EcuStanding standing() const { return {m_screens > 0, m_values.rpm, m_values.ecuType}; }
    EcuProtocol &protocol() { return m_protocol; }
    TransferState &state() { return m_state; }
    // Into transfer mode, the ECU's standing kept for the burn gate.
    void enterTransfer();
    // "q" with the port left open: the screens already on their way are still taken.
    void endStream();
    // Back to the stream (252 and "M", once the ECU has finished what it was saying) and the
    // session ended ("q", unless endStream() sent it); when the ECU waits for the rest of a
    // block, nothing at all is sent and the port just closes.
    void finish();

    // ScreenConsumer
    bool displayScreen() override;
    int configByte() const override { return m_values.configByte; }

signals:
    // A screen was decoded into values().
    void screenDecoded();
    // The line was lost, and the link waits for the adapter.
    void waiting();
    // The adapter is back under `device`; `count` returns so far.
    void back(const QString &device, int count);
    // The link ended without its adapter, for `why`.
    void gaveUp(const QString &why);

private:
    // What both constructors do once the line is known.
    void setUp(int baud);
    // The session's boxes are for the windows: the link says what went wrong itself.
    class Quiet : public ConsoleOperator
    {
    public:
        void message(const QString &, Icon, const QString & = {}) override {}
    };
    // Why the line did not open, in one line.
    void sayOpenFailure();

    Quiet m_quiet;
    std::unique_ptr<QtSerialLine> m_device;
    SerialLine &m_line;
    LinkSession m_session;
    bool m_badSettings = false;
    LiveValues m_values;
    TransferState m_state;
    EcuProtocol m_protocol{m_line, m_state};
    quint64 m_screens = 0;
    bool m_streamEnded = false;
    QElapsedTimer m_lastScreen;
};
