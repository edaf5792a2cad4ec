#pragma once

#include "PortSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The one line to the ECU. It carries the port number, the line settings string, handshaking,
// the input length and receive threshold, and raises commEvent(ReceiveEvent) once
// for every `receiveThreshold` characters waiting, again and again while the handler takes
// them, so a receive handler that reads one character per event sees every character in order.
//
// Errors never throw: operations that can fail return false and leave the reason in
// errorString(). A line that fails while open (an unplugged adapter) is closed and reported
// once through lineFailed().
class SerialLine : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReceiveEvent = 2;
    static constexpr int maxPort = 255;

    explicit SerialLine(QObject *parent = nullptr);

    int commPort() const { return m_commPort; }
    bool setCommPort(int port);

    QString settings() const { return m_settings.toString(); }
    int speed() const { return m_settings.speed; }
    bool setSettings(const QString &text);

    int handshaking() const { return m_handshaking; }
    bool setHandshaking(int mode);

    bool isOpen() const { return m_open; }
    bool open();
    void close();

    int inputLength() const { return m_inputLength; }
    void setInputLength(int length) { m_inputLength = qMax(0, length); }
    int receiveThreshold() const { return m_receiveThreshold; }
    void setReceiveThreshold(int threshold) { m_receiveThreshold = qMax(0, threshold); }

    // Characters waiting to be read.
    virtual qint64 bytesWaiting() const = 0;
    // Takes up to inputLength() waiting characters (all of them when it is 0).
    QByteArray read();
    // The same into `data`, at most `capacity` characters; returns how many were taken. A
    // receive handler that takes a character per event allocates nothing this way.
    qint64 read(char *data, qint64 capacity);
    // Sends every byte as it stands; fails on a closed port and while writes are held.
    bool write(const QByteArray &bytes);
    // The ECU is in the middle of a block and takes whatever comes next as block data: nothing
    // more is written on this line until it is closed.
    void holdWrites() { m_writesHeld = true; }
    bool writesHeld() const { return m_writesHeld; }
    // Sends a text, one byte per character (character codes 0 to 255).
    bool writeText(const QString &text);

    int eventCause() const { return m_eventCause; }
    QString errorString() const { return m_errorString; }
    // Why the last open failed, in the terms a tuner can act on.
    enum class OpenFailure { None, NotFound, Busy, PermissionDenied, Other };
    OpenFailure openFailure() const { return m_openFailure; }
    // The one wording of each reason and its remedy, for the windows and the command line alike.
    static QString openFailureReason(OpenFailure failure);
    // The device the line opens (or opened): a path such as /dev/ttyUSB0.
    QString devicePath() const { return m_instead.isEmpty() ? ownDevicePath() : m_instead; }
    // The line opens `path` instead of its own device from now on (the session's adapter came
    // back under another name); empty: its own again.
    void openInstead(const QString &path) { m_instead = path; }

signals:
    void commEvent(int cause);
    void lineFailed(const QString &error);

protected:
    // The device of the port, or the one named outright.
    virtual QString ownDevicePath() const { return QString(); }
    virtual bool openDevice() = 0;
    virtual void closeDevice() = 0;
    // Applies settings and handshaking to the open device.
    virtual bool configureDevice(const PortSettings &settings, int handshaking) = 0;
    virtual bool writeDevice(const QByteArray &bytes) = 0;
    // Copies up to maxBytes waiting characters into data; returns how many.
    virtual qint64 readDevice(char *data, qint64 maxBytes) = 0;

    void setErrorString(const QString &error) { m_errorString = error; }
    void setOpenFailure(OpenFailure failure) { m_openFailure = failure; }
    // Raises receive events while enough characters wait and the handler keeps taking them.
    void deliverReceived();
    // Closes the line after a failure of the open device and reports it once.
    void failLine(const QString &error);

private:
    // Characters a read takes now: inputLength() of those waiting, or all of them. Asks
    // bytesWaiting() once.
    qint64 countToTake() const;

    int m_commPort = 1;
    PortSettings m_settings;
    int m_handshaking = 0;
    bool m_open = false;
    int m_inputLength = 1;
    int m_receiveThreshold = 1;
    int m_eventCause = 0;
    QString m_errorString;
    OpenFailure m_openFailure = OpenFailure::None;
    bool m_writesHeld = false;
    QString m_instead;
};
