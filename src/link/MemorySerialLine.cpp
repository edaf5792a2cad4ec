/*
 * A test serial line that keeps received bytes in one in-memory buffer with a read position and
 * writes nothing to hardware. feed() adds bytes at once, and feedAfterPolls() holds bytes back
 * until enough bytesWaiting() calls have been made. readDevice() then hands the bytes out through
 * the base class. Opens, closes and writes are logged as text for tests to compare.
 */
#include "MemorySerialLine.h"

#include <cstring>

#include <utility>

MemorySerialLine::MemorySerialLine(QObject *parent) : SerialLine(parent) {}

void MemorySerialLine::feed(const QByteArray &bytes)
{
    // Bytes fed to a closed line are dropped, not kept for a later open.
    if (!isOpen())
        return;
    m_input += bytes;
    deliverReceived();
}

qint64 MemorySerialLine::bytesWaiting() const
{
    // Each call counts down one poll: with polls 2, the second call moves the held bytes into the
    // input. With polls 0 or less, the next call moves them.
    if (!m_late.isEmpty() && --m_pollsUntilLate <= 0)
        m_input += std::exchange(m_late, {});
    return m_input.size() - m_readAt;
}

void MemorySerialLine::feedAfterPolls(const QByteArray &bytes, int polls)
{
    // A second call replaces bytes still held back; it does not add to them.
    m_late = bytes;
    m_pollsUntilLate = polls;
}

void MemorySerialLine::failDevice(const QString &error)
{
    failLine(error);
}

bool MemorySerialLine::openDevice()
{
    if (!m_available) {
        // A refused open leaves no "open" entry in the history.
        setErrorString(tr("No such file or directory"));
        setOpenFailure(OpenFailure::NotFound);
        return false;
    }
    m_input.clear();
    m_readAt = 0;
    m_history << QStringLiteral("open");
    return true;
}

void MemorySerialLine::closeDevice()
{
    m_input.clear();
    m_readAt = 0;
    m_history << QStringLiteral("close");
}

bool MemorySerialLine::configureDevice(const PortSettings &, int)
{
    return true;
}

bool MemorySerialLine::writeDevice(const QByteArray &bytes)
{
    m_written += bytes;
    QStringList codes;
    for (const char c : bytes)
        codes << QString::number(quint8(c));
    // Bytes "AB" are logged as "write 65 66".
    m_history << QStringLiteral("write ") + codes.join(u' ');
    if (onWrite)
        onWrite(bytes);
    return true;
}

qint64 MemorySerialLine::readDevice(char *data, qint64 maxBytes)
{
    // Never copies more than is unread, so maxBytes larger than the buffer is harmless.
    const qint64 count = qMin(maxBytes, qint64(m_input.size()) - m_readAt);
    std::memcpy(data, m_input.constData() + m_readAt, size_t(count));
    m_readAt += count;
    // Taken one character at a time: the buffer is let go once all of it is read, not shifted
    // for every character.
    if (m_readAt == m_input.size()) {
        m_input.clear();
        m_readAt = 0;
    }
    return count;
}
