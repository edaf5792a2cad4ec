#pragma once

#include "common/Wait.h"
#include "link/MemorySerialLine.h"

#include "EcuModel.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <limits>
#include <map>

// The virtual ECU's own model (sim/) at the far end of the in-memory line, in simulated time.
// While it lives it is the waits' pacing: every round of a wait is 25 us of simulated time, and
// a wait with nothing to come passes its idle rounds at once, so a transfer with its time-outs
// takes milliseconds and runs the same way every time. Bytes go out to the ECU at once; its
// answers come back paced at the line's rate (ten bits a byte). Moments can be given actions
// (an interruption), and the line can be made to close as an unplugged cable does.
class SimulatedEcuLine : public MemorySerialLine, public WaitPacing
{
    Q_OBJECT
public:
    static constexpr qint64 never = std::numeric_limits<qint64>::max();

    explicit SimulatedEcuLine(sim::Options options = {});
    ~SimulatedEcuLine() override;

    sim::EcuModel &ecu() { return m_ecu; }
    // WaitPacing
    qint64 nowNs() const override { return m_now; }
    int idle(int rounds) override;

    // `action` runs once, in the first round of a wait at or after simulated time `ns`.
    void at(qint64 ns, std::function<void()> action);
    // The line fails (an unplugged adapter) once the ECU has received `count` bytes in all,
    // or now.
    void failAfterReceived(long count) { m_failAfter = count; }
    void unplug() { failLine(QStringLiteral("The device was unplugged")); }
    // The moments' actions not yet run are dropped.
    void clearActions() { m_actions.clear(); }
    // Every byte the terminal sent (written()), and the simulated time of each.
    const QList<qint64> &sentAt() const { return m_sentAt; }
    // When the ECU's map memory was last erased, and when the 193 before it went out.
    qint64 erasedAt() const { return m_erasedAt; }
    qint64 armedAt() const { return m_armedAt; }
    // Times the terminal said 252 (leave transfer mode) while an answer of the ECU was still
    // on its way: it speaks over the ECU.
    int spokeOver() const { return m_spokeOver; }

protected:
    QString ownDevicePath() const override { return QStringLiteral("/dev/simulated"); }
    bool configureDevice(const PortSettings &settings, int handshaking) override;
    bool writeDevice(const QByteArray &bytes) override;

private:
    // The ECU's output due by simulated time `ns`, onto the line; the moments' actions.
    void advanceTo(qint64 ns);
    qint64 nextOutputAt() const;

    sim::EcuModel m_ecu;
    qint64 m_now = 0;
    qint64 m_byteNs = 20000; // ten bits at 500000 baud
    qint64 m_lineFreeAt = 0; // when the next byte from the ECU can have arrived
    bool m_ecuIdle = false;  // nothing to send until the terminal speaks
    QList<qint64> m_sentAt;
    std::multimap<qint64, std::function<void()>> m_actions;
    long m_failAfter = -1;
    bool m_failPending = false;
    qint64 m_erasedAt = -1, m_armedAt = -1, m_lastArm = -1;
    int m_spokeOver = 0;
};
