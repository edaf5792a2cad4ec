#include "MemorySerialLine.h"

MemorySerialLine::MemorySerialLine(QObject *parent) : SerialLine(parent) {}

void MemorySerialLine::feed(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    m_input += bytes;
    deliverReceived();
}

void MemorySerialLine::failDevice(const QString &error)
{
    failLine(error);
}

bool MemorySerialLine::openDevice()
{
    if (!m_available) {
        setErrorString(tr("No such file or directory"));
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
    return true;
}

QByteArray MemorySerialLine::readDevice(qint64 maxBytes)
{
    const QByteArray taken = m_input.left(maxBytes);
    m_input.remove(0, taken.size());
    return taken;
}
