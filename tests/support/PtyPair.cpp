/*
 * Opens a pseudo-terminal pair and keeps only its master descriptor, non-blocking, plus the
 * slave's path for the terminal to open. Writes retry until every byte is taken, and reads drain
 * whatever is there.
 */
#include "PtyPair.h"

#include "common/Wait.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    int slave = -1;
    char name[256] = {};
    if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0) {
        m_master = -1;
        return;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    // cfmakeraw turns off echo, line editing and character translation, so bytes pass the slave
    // unaltered.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    ::close(slave);
    // With O_NONBLOCK, read returns at once when nothing is waiting, which ends readAvailable's
    // loop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    hangUp();
}

bool PtyPair::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        // EAGAIN means the pty buffer is full, so the loop spins until it drains.
        if (n < 0 && errno != EAGAIN)
            return false;
        if (n > 0)
            done += n;
    }
    return true;
}

QByteArray PtyPair::readAvailable()
{
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

QByteArray PtyPair::readExactly(int count, int maxRounds)
{
    QByteArray out;
    waitUntil(
        [&] {
            out += readAvailable();
            return out.size() >= count;
        },
        maxRounds);
    return out;
}

void PtyPair::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    // Resetting to -1 makes a second hangUp, or the destructor after it, do nothing.
    m_master = -1;
}
