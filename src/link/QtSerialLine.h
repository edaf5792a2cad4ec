#pragma once

#include "SerialLine.h"

#include <QSerialPort>

// The serial line on a real port (or a pseudo-terminal) through QSerialPort. "Com N" is
// resolved to a device when the port opens.
class QtSerialLine : public SerialLine
{
    Q_OBJECT
public:
    explicit QtSerialLine(QObject *parent = nullptr);
    ~QtSerialLine() override;

    qint64 bytesWaiting() const override;
    QString devicePath() const override;
    // A device named outright (the command line's --device), instead of "Com N".
    void setDevicePath(const QString &path) { m_fixedPath = path; }

protected:
    bool openDevice() override;
    void closeDevice() override;
    bool configureDevice(const PortSettings &settings, int handshaking) override;
    bool writeDevice(const QByteArray &bytes) override;
    qint64 readDevice(char *data, qint64 maxBytes) override;

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_fixedPath;
};
