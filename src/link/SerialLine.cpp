/*
 * Holds the line's state (port, settings, handshaking, input length, threshold) and builds open,
 * close, read and write on top of the device hooks a subclass provides. Setters check their input,
 * and while the line is open they apply it through configureDevice before storing it, so a stored
 * value changes only once the device has accepted it. open succeeds only when both openDevice and
 * configureDevice succeed. Reads take at most the input length. deliverReceived turns waiting
 * characters into receive events, and failLine closes the line and reports it.
 */
#include "SerialLine.h"

#include "common/TextCodec.h"

SerialLine::SerialLine(QObject *parent) : QObject(parent) {}

// The port can change only while the line is closed, and only within 1 to maxPort.
bool SerialLine::setCommPort(int port)
{
    if (m_open) {
        m_errorString = tr("Port already open");
        return false;
    }
    if (port < 1 || port > maxPort) {
        m_errorString = tr("Invalid Port Number");
        return false;
    }
    m_commPort = port;
    return true;
}

bool SerialLine::setSettings(const QString &text)
{
    const std::optional<PortSettings> parsed = PortSettings::parse(text);
    if (!parsed) {
        m_errorString = tr("Invalid property value");
        return false;
    }
    // On an open line the device must take the new settings first; if it refuses, m_settings keeps
    // its old value.
    if (m_open && !configureDevice(*parsed, m_handshaking))
        return false;
    m_settings = *parsed;
    return true;
}

bool SerialLine::setHandshaking(int mode)
{
    // Only modes 0 to 3 are accepted.
    if (mode < 0 || mode > 3) {
        m_errorString = tr("Invalid property value");
        return false;
    }
    if (m_open && !configureDevice(m_settings, mode))
        return false;
    m_handshaking = mode;
    return true;
}

bool SerialLine::open()
{
    if (m_open) {
        m_errorString = tr("Port already open");
        return false;
    }
    if (!openDevice())
        return false;
    // The device is closed again so it is not left open while m_open stays false.
    if (!configureDevice(m_settings, m_handshaking)) {
        closeDevice();
        return false;
    }
    m_open = true;
    return true;
}

QString SerialLine::openFailureReason(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::NotFound:
        return QStringLiteral("the device is not there: is the adapter plugged in?");
    case OpenFailure::Busy:
        return QStringLiteral("another program is using the device; close it and try again.");
    case OpenFailure::PermissionDenied:
        // A new group counts only for the processes of a new login.
        return QStringLiteral("permission denied: this user may not open the device. Add yourself "
                              "to the dialout group (sudo adduser $USER dialout), then log out and "
                              "log in again.");
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    // None and Other share the general wording.
    return QStringLiteral("the device could not be opened.");
}

void SerialLine::close()
{
    // The hold is cleared even on a line that is already closed, so the next open starts with
    // writes allowed.
    m_writesHeld = false;
    if (!m_open)
        return;
    m_open = false;
    closeDevice();
}

qint64 SerialLine::countToTake() const
{
    const qint64 waiting = bytesWaiting();
    // An input length of 0 takes everything waiting; input length 1 with 5 waiting takes 1.
    return m_inputLength == 0 ? waiting : qMin<qint64>(m_inputLength, waiting);
}

QByteArray SerialLine::read()
{
    if (!m_open)
        return {};
    const qint64 count = countToTake();
    if (count <= 0)
        return {};
    // The buffer is sized for the count and then cut to what readDevice actually copied.
    QByteArray bytes(count, Qt::Uninitialized);
    bytes.resize(readDevice(bytes.data(), count));
    return bytes;
}

qint64 SerialLine::read(char *data, qint64 capacity)
{
    if (!m_open)
        return 0;
    // The count is also capped by the caller's capacity.
    const qint64 count = qMin(countToTake(), capacity);
    return count > 0 ? readDevice(data, count) : 0;
}

bool SerialLine::write(const QByteArray &bytes)
{
    if (!m_open) {
        m_errorString = tr("Port is closed");
        return false;
    }
    // Held writes stay refused until close clears the hold.
    if (m_writesHeld) {
        m_errorString = tr("Writes are held: the ECU is waiting for the rest of a block");
        return false;
    }
    return writeDevice(bytes);
}

bool SerialLine::writeText(const QString &text)
{
    return write(TextCodec::encode(text));
}

void SerialLine::deliverReceived()
{
    // A threshold of 0 turns receive events off.
    if (m_receiveThreshold <= 0)
        return;
    // With threshold 1, three characters waiting and a handler that reads one per event, three
    // events are raised. m_open is checked again because a handler may close the line.
    while (m_open && bytesWaiting() >= m_receiveThreshold) {
        const qint64 before = bytesWaiting();
        m_eventCause = ReceiveEvent;
        emit commEvent(ReceiveEvent);
        // A handler that takes nothing (a transfer owns the line) waits for the next arrival.
        if (bytesWaiting() >= before)
            break;
    }
}

void SerialLine::failLine(const QString &error)
{
    // A line that is already closed reports nothing, so one failure gives only one lineFailed.
    if (!m_open)
        return;
    m_errorString = error;
    // The line is closed before the signal, so handlers already see it closed.
    close();
    emit lineFailed(error);
}
