#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <QTimer>

class RecordingSink;

// Appends rows to a recording file without holding up the screens: rows gather in memory and
// go to a writing thread every 250 ms, which writes them and has the disk keep them, so a
// crash or a power cut loses at most the last quarter second and never the file. A write that
// fails (a full disk, a folder gone) stops the recording; what was written stays.
class RecordingWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int flushMs = 250;

    explicit RecordingWriter(QObject *parent = nullptr);
    ~RecordingWriter() override;

    // Creates the file and writes `firstLine`; false with the reason when it cannot.
    bool open(const QString &path, const QByteArray &firstLine, QString *error);
    void append(const QByteArray &row);
    // Hands over what is gathered and waits until it is on the disk and the file is closed.
    void close();
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    qint64 bytes() const { return m_bytes; }

signals:
    // The writing failed: the recording has stopped; `reason` is the system's word for it.
    void failed(const QString &reason);

private:
    void handOver();
    void sinkFailed(const QString &reason);

    QThread m_thread;
    RecordingSink *m_sink = nullptr;
    QTimer m_flush;
    QByteArray m_gathered;
    QString m_path;
    qint64 m_bytes = 0;
    bool m_open = false;
};
