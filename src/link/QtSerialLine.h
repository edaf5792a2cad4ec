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
    // A device named outright (the command line's --device), instead of "Com N".
    void setDevicePath(const QString &path) { m_fixedPath = path; }

    // What this user may do with a device file, as the system answers for this process.
    struct DeviceAccess
    {
        bool exists = false;
        bool readable = false;
        bool writable = false;
    };
    // Why a device did not open, from the port's error and the device file's access.
    static OpenFailure openFailureOf(QSerialPort::SerialPortError error,
                                     const DeviceAccess &device);

protected:
    QString ownDevicePath() const override;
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
