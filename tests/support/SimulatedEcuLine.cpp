#include "SimulatedEcuLine.h"

SimulatedEcuLine::SimulatedEcuLine(sim::Options options) : m_ecu(std::move(options))
{
    // The ECU's own "hangup-after" fault: the cable goes after that many bytes.
    m_failAfter = m_ecu.options().faults.hangupAfter;
    setWaitPacing(this);
}

SimulatedEcuLine::~SimulatedEcuLine()
{
    setWaitPacing(nullptr);
}

void SimulatedEcuLine::at(qint64 ns, std::function<void()> action)
{
    m_actions.emplace(ns, std::move(action));
}

bool SimulatedEcuLine::configureDevice(const PortSettings &settings, int)
{
    m_byteNs = 10LL * 1000000000 / qMax(1, settings.speed);
    return true;
}

bool SimulatedEcuLine::writeDevice(const QByteArray &bytes)
{
    MemorySerialLine::writeDevice(bytes);
    for (const char byte : bytes) {
        m_sentAt << m_now;
        if (uchar(byte) == 252 && m_ecu.takesCommand() && m_ecu.answerPending())
            ++m_spokeOver;
        const int erases = m_ecu.erases();
        m_ecu.receive(uchar(byte), double(m_now) / 1e9);
        if (uchar(byte) == 193)
            m_lastArm = m_now;
        if (m_ecu.erases() != erases) {
            m_erasedAt = m_now;
            m_armedAt = m_lastArm;
        }
        if (m_failAfter >= 0 && m_sentAt.size() >= m_failAfter) {
            // The cable goes with this byte: the failure shows at the next round, as the
            // port's error does.
            m_failAfter = -1;
            m_failPending = true;
        }
    }
    // The ECU answers from now on, a byte time after the last byte it received.
    m_ecuIdle = false;
    m_lineFreeAt = qMax(m_lineFreeAt, m_now + m_byteNs);
    return true;
}

qint64 SimulatedEcuLine::nextOutputAt() const
{
    if (!isOpen() || m_ecuIdle)
        return never;
    return qMax(m_lineFreeAt, qint64(m_ecu.pausedUntil() * 1e9));
}

int SimulatedEcuLine::idle(int rounds)
{
    qint64 next = qMin(nextOutputAt(), m_actions.empty() ? never : m_actions.begin()->first);
    if (m_failPending)
        next = m_now;
    int passed = rounds;
    if (next != never) {
        const qint64 ahead = qMax<qint64>(0, next - m_now);
        passed = int(qBound<qint64>(1, (ahead + roundNs - 1) / roundNs, qint64(rounds)));
    }
    m_now += qint64(passed) * roundNs;
    advanceTo(m_now);
    return passed;
}

void SimulatedEcuLine::advanceTo(qint64 ns)
{
    if (m_failPending) {
        m_failPending = false;
        failLine(QStringLiteral("The device was unplugged"));
    }
    QByteArray arrived;
    while (isOpen() && !m_ecuIdle) {
        const qint64 due = nextOutputAt();
        if (due > ns)
            break;
        const std::string byte = m_ecu.nextOutput(double(due) / 1e9, 1);
        if (byte.empty()) {
            // Nothing more to say until spoken to (transfer mode), or the stream was stopped.
            if (!m_ecu.answerPending() && (m_ecu.transferMode() || !m_ecu.streaming()))
                m_ecuIdle = true;
            else
                m_lineFreeAt = due + m_byteNs;
            continue;
        }
        arrived += byte.at(0);
        m_lineFreeAt = due + m_byteNs;
    }
    feed(arrived);
    while (!m_actions.empty() && m_actions.begin()->first <= ns) {
        const std::function<void()> action = m_actions.begin()->second;
        m_actions.erase(m_actions.begin());
        action();
    }
}
