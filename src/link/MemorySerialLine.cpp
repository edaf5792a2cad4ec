#include "MemorySerialLine.h"

#include <utility>

MemorySerialLine::MemorySerialLine(QObject *parent) : SerialLine(parent) {}

void MemorySerialLine::feed(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    m_input += bytes;
    deliverReceived();
}

qint64 MemorySerialLine::bytesWaiting() const
{
    if (!m_late.isEmpty() && --m_pollsUntilLate <= 0)
        m_input += std::exchange(m_late, {});
    return m_input.size();
}

void MemorySerialLine::feedAfterPolls(const QByteArray &bytes, int polls)
{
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
        setErrorString(tr("No such file or directory"));
        setOpenFailure(OpenFailure::NotFound);
        return false;
    }
    m_input.clear();
    m_history << QStringLiteral("open");
    return true;
}

void MemorySerialLine::closeDevice()
{
    m_input.clear();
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
    m_history << QStringLiteral("write ") + codes.join(u' ');
    if (onWrite)
        onWrite(bytes);
    return true;
}

QByteArray MemorySerialLine::readDevice(qint64 maxBytes)
{
    const QByteArray taken = m_input.left(maxBytes);
    m_input.remove(0, taken.size());
    return taken;
}
