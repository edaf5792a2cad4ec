/*
 * Drives a real serial device through QSerialPort for the SerialLine base class. The constructor
 * sends the port's readyRead to deliverReceived and its errors to onError. The open, close,
 * configure, write and read methods turn SerialLine's device calls into QSerialPort calls.
 * Failures are written to the line's error string, and the port's own error is cleared where that
 * is done. openFailureOf sorts a failed open into the line's failure kinds from the port error and
 * the device file's access.
 */
#include "QtSerialLine.h"

#include "SerialDevices.h"

#include <QFileInfo>

QtSerialLine::QtSerialLine(QObject *parent) : SerialLine(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialLine::deliverReceived);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialLine::onError);
}

QtSerialLine::~QtSerialLine()
{
    // The port's signals are cut first so that closing it here cannot call onError or
    // deliverReceived on a line that is being destroyed.
    m_port.disconnect(this);
    m_port.close();
}

qint64 QtSerialLine::bytesWaiting() const
{
    return m_port.isOpen() ? m_port.bytesAvailable() : 0;
}

QString QtSerialLine::ownDevicePath() const
{
    // A path set with setDevicePath takes priority; otherwise the Com number is looked up again on
    // every call.
    return m_fixedPath.isEmpty() ? SerialDevices::resolve(commPort()) : m_fixedPath;
}

bool QtSerialLine::openDevice()
{
    const QString path = devicePath();
    m_port.setPortName(path);
    if (!m_port.open(QIODevice::ReadWrite)) {
        setErrorString(m_port.errorString());
        const QFileInfo device(path);
        // The file's access is checked only after the open has failed, to tell a busy device from
        // a forbidden one.
        setOpenFailure(openFailureOf(m_port.error(),
                                     {device.exists(), device.isReadable(), device.isWritable()}));
        // The port error is cleared so that it does not carry over into the next open.
        m_port.clearError();
        return false;
    }
    setOpenFailure(OpenFailure::None);
    return true;
}

SerialLine::OpenFailure QtSerialLine::openFailureOf(QSerialPort::SerialPortError error,
                                                    const DeviceAccess &device)
{
    // A missing file counts as not found whatever the port reports, e.g. a PermissionError on a
    // path that no longer exists.
    if (!device.exists || error == QSerialPort::DeviceNotFoundError)
        return OpenFailure::NotFound;
    if (error != QSerialPort::PermissionError)
        return OpenFailure::Other;
    // The port says "permission" for a device this user may use but another program holds
    // (locked, or opened exclusively) as well.
    return device.readable && device.writable ? OpenFailure::Busy : OpenFailure::PermissionDenied;
}

// Queued bytes are only pushed out when the port has no error, and for at most 200 ms, so closing
// a broken device does not stall.
void QtSerialLine::closeDevice()
{
    // Writes go out from the event loop; what is still queued (a closing "q") goes first.
    if (m_port.bytesToWrite() > 0 && m_port.error() == QSerialPort::NoError) {
        m_port.flush();
        if (m_port.bytesToWrite() > 0)
            m_port.waitForBytesWritten(200);
    }
    m_port.close();
    m_port.clearError();
}

bool QtSerialLine::configureDevice(const PortSettings &settings, int handshaking)
{
    static constexpr struct
    {
        char16_t letter;
        QSerialPort::Parity parity;
    } parities[] = {{u'n', QSerialPort::NoParity},
                    {u'e', QSerialPort::EvenParity},
                    {u'o', QSerialPort::OddParity},
                    {u'm', QSerialPort::MarkParity},
                    {u's', QSerialPort::SpaceParity}};
    QSerialPort::Parity parity = QSerialPort::NoParity;
    // A parity letter not in the table falls back to no parity.
    for (const auto &p : parities)
        if (p.letter == settings.parity.unicode())
            parity = p.parity;
    const QSerialPort::StopBits stopBits = settings.stopBits == u"2" ? QSerialPort::TwoStop
                                           : settings.stopBits == u"1.5"
                                               ? QSerialPort::OneAndHalfStop
                                               : QSerialPort::OneStop;
    // The port has no mode with both XON/XOFF and RTS/CTS; mode 3 uses RTS/CTS.
    const QSerialPort::FlowControl flow = handshaking == 1   ? QSerialPort::SoftwareControl
                                          : handshaking >= 2 ? QSerialPort::HardwareControl
                                                             : QSerialPort::NoFlowControl;
    // The 4 data bits that PortSettings accepts are refused here before any port setting is
    // changed, because QSerialPort's data bits start at 5.
    if (settings.dataBits < 5) {
        setErrorString(tr("Unsupported data bits: %1").arg(settings.dataBits));
        return false;
    }
    // The setters run in order and stop at the first refusal; the settings applied before it stay
    // on the port.
    const bool ok = m_port.setBaudRate(settings.speed) &&
                    m_port.setDataBits(QSerialPort::DataBits(settings.dataBits)) &&
                    m_port.setParity(parity) && m_port.setStopBits(stopBits) &&
                    m_port.setFlowControl(flow);
    if (!ok) {
        setErrorString(m_port.errorString());
        m_port.clearError();
    }
    return ok;
}

bool QtSerialLine::writeDevice(const QByteArray &bytes)
{
    // A short write counts as a failure, like an error.
    if (m_port.write(bytes) != bytes.size()) {
        setErrorString(m_port.errorString());
        return false;
    }
    return true;
}

qint64 QtSerialLine::readDevice(char *data, qint64 maxBytes)
{
    // An error read returns -1 and is reported as 0 bytes.
    return qMax<qint64>(0, m_port.read(data, maxBytes));
}

void QtSerialLine::onError(QSerialPort::SerialPortError error)
{
    // A vanished device keeps raising errors without end and never closes itself: any real
    // error on an open line ends it, once.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !isOpen())
        return;
    failLine(m_port.errorString());
}
