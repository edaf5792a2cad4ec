#include "PtyAdapter.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

PtyAdapter::PtyAdapter(EcuModel &ecu, std::string link, std::string announcement, long baud)
    : m_ecu(ecu), m_link(std::move(link)), m_announcement(std::move(announcement)), m_baud(baud),
      m_bytesPerSecond(double(baud) / 10.0), m_burstLimit(std::max(16.0, baud / 10.0 * 0.004))
{
}

bool PtyAdapter::plugIn()
{
    // The simulator keeps the slave side open itself, so the master never sees a hang-up
    // while the terminal has the port closed.
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return false;
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (!m_link.empty()) {
        ::unlink(m_link.c_str());
        if (::symlink(name, m_link.c_str()) != 0)
            std::perror("symlink");
    }
    // A screen the unplug cut off is not finished on the new line.
    m_ecu.linePlugged();
    m_budget = 0;
    std::printf("%s: %s\n", m_announcement.c_str(), name);
    std::fflush(stdout);
    return true;
}

void PtyAdapter::close()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

void PtyAdapter::removeLink()
{
    if (!m_link.empty())
        ::unlink(m_link.c_str());
}

void PtyAdapter::unplug(double now, double seconds)
{
    close();
    removeLink();
    m_replugAt = now + std::max(0.0, seconds);
}

bool PtyAdapter::replugWhenDue(double now)
{
    if (m_master >= 0 || m_replugAt < 0 || now < m_replugAt)
        return true;
    m_replugAt = -1;
    return plugIn();
}

long PtyAdapter::waitNanoseconds() const
{
    // A loop waits a millisecond at most; an answer in transfer mode goes out as soon as the
    // line rate allows (a round trip per burned byte must not cost a millisecond).
    if (m_baud == 0)
        return 0;
    if (m_master >= 0 && m_ecu.answerPending() && m_budget < 1.0)
        return long(std::max(0.0, (1.0 - m_budget) / m_bytesPerSecond) * 1e9);
    return 1000000;
}

void PtyAdapter::receive(double now, const std::function<void(unsigned char)> &onByte)
{
    if (m_master < 0)
        return;
    unsigned char buffer[4096];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    // The bytes took their time on the line too: an answer follows them, a byte time after
    // each (a round trip costs both directions, as on a real cable).
    if (m_baud > 0 && n > 0)
        m_budget -= double(n);
    for (ssize_t i = 0; i < n && m_master >= 0; ++i) {
        m_ecu.receive(buffer[i], now);
        ++m_bytesReceived;
        onByte(buffer[i]);
    }
}

void PtyAdapter::send(double now, bool stopping)
{
    if (m_master < 0)
        return;
    size_t allowed = 4096;
    if (m_baud > 0) {
        // A loop lasts about a millisecond (the poll); the budget may carry a few
        // milliseconds' worth of bytes, so fast rates are met and no long burst builds up.
        m_budget = std::min(m_budget + (now - m_lastTime) * m_bytesPerSecond, m_burstLimit);
        allowed = size_t(std::max(0.0, m_budget));
    }
    m_lastTime = now;
    if (allowed == 0)
        return;
    // Several screens a loop when the rate asks for them.
    std::string out = m_ecu.nextOutput(now, allowed);
    for (std::string more; out.size() < allowed && !out.empty(); out += more) {
        more = m_ecu.nextOutput(now, allowed - out.size());
        if (more.empty())
            break;
    }
    if (out.empty()) {
        m_budget = std::min(m_budget, 1.0); // idle: no burst when sending starts again
        return;
    }
    size_t done = 0;
    while (done < out.size() && !stopping) {
        const ssize_t n = ::write(m_master, out.data() + done, out.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (errno == EAGAIN) {
            // Unpaced, the ECU waits a moment for a terminal that reads more slowly than it
            // writes; a terminal that does not read at all (port closed) loses what it does
            // not take, as on a real line.
            pollfd writable{m_master, POLLOUT, 0};
            if (m_baud != 0 || ::poll(&writable, 1, 100) <= 0)
                break;
        } else {
            break;
        }
    }
    m_screensSent += std::count(out.begin(), out.begin() + long(done), '\x04');
    m_budget -= double(out.size());
}

} // namespace sim
