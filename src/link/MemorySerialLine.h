#pragma once

#include "SerialLine.h"

#include <QStringList>

#include <functional>

// An in-memory serial line for tests: bytes fed in are delivered like received characters,
// bytes written are kept, and every open, close and write is recorded in order.
class MemorySerialLine : public SerialLine
{
    Q_OBJECT
public:
    explicit MemorySerialLine(QObject *parent = nullptr);

    qint64 bytesWaiting() const override;

    // Received characters arrive (delivered only while the line is open).
    void feed(const QByteArray &bytes);
    // The device fails while open, as an unplugged adapter does.
    void failDevice(const QString &error);
    // Whether the device can be opened (an absent or busy port when false).
    void setDeviceAvailable(bool available) { m_available = available; }

    // Bytes that arrive when bytesWaiting() has been asked `polls` more times: an answer that
    // comes on a chosen poll of a wait.
    void feedAfterPolls(const QByteArray &bytes, int polls);
    // Runs for every write (a test's stand-in for the ECU answering).
    std::function<void(const QByteArray &bytes)> onWrite;

    QByteArray written() const { return m_written; }
    void clearWritten() { m_written.clear(); }
    void clearHistory() { m_history.clear(); }
    // "open", "close" and "write <bytes as decimal codes>" in the order they happened.
    QStringList history() const { return m_history; }

protected:
    QString ownDevicePath() const override { return QStringLiteral("(memory)"); }
    bool openDevice() override;
    void closeDevice() override;
    bool configureDevice(const PortSettings &settings, int handshaking) override;
    bool writeDevice(const QByteArray &bytes) override;
    qint64 readDevice(char *data, qint64 maxBytes) override;

private:
    mutable QByteArray m_input;
    qint64 m_readAt = 0; // characters of m_input already read
    mutable QByteArray m_late;
    mutable int m_pollsUntilLate = 0;
    QByteArray m_written;
    QStringList m_history;
    bool m_available = true;
};
