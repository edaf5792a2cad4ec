#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class RecordingSink;

// Appends rows to a recording file without holding up the screens: rows gather in memory and
// go to a writing thread every 250 ms, which writes them and has the disk keep them, so a
// crash or a power cut loses at most the last quarter second and never the file. A write that
// fails (a full disk, a folder gone) stops the recording; what was written stays. Closing
// writes everything handed over before the file closes, however slow the disk.
class RecordingWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int flushMs = 250;

    explicit RecordingWriter(QObject *parent = nullptr);
    ~RecordingWriter() override;

    // Creates or empties the file and writes `firstLine`; false with the reason when it
    // cannot.
    bool open(const QString &path, const QByteArray &firstLine, QString *error);
    // Writes `firstLine` and then the rows to `sink`, named `path` in messages.
    void start(std::unique_ptr<RecordingSink> sink, const QString &path,
               const QByteArray &firstLine);
    void append(const QByteArray &row);
    // Hands over what is gathered and waits until all of it is written and kept by the disk
    // and the file is closed; false, with the reason, when some of it could not be written.
    bool close(QString *error = nullptr);
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    qint64 bytes() const { return m_bytes; }

signals:
    // The writing failed: the recording has stopped; `reason` is the system's word for it.
    void failed(const QString &reason);

private:
    void handOver();
    void writeAll(); // the writing thread
    void sinkFailed(quint64 run);

    std::unique_ptr<RecordingSink> m_sink;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    // Shared with the writing thread under m_lock.
    std::deque<QByteArray> m_queue;
    bool m_closing = false;
    QString m_failure;

    QTimer m_flush;
    QByteArray m_gathered;
    QString m_path;
    qint64 m_bytes = 0;
    quint64 m_run = 0; // which file a late failure report belongs to
    bool m_open = false;
};
