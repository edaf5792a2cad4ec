#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>
#include <thread>

class RecordingSink;

// Appends rows to a recording file without holding up the screens: rows gather in memory and
// go to a writing thread every 250 ms, which writes them and has the disk keep them, so a
// crash or a power cut loses at most the last quarter second and never the file. A write that
// fails (a full disk, a folder gone) ends the writing; what was written stays. Finishing
// returns at once: the thread writes everything handed over, closes the file and reports,
// however slow the disk.
class RecordingWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int flushMs = 250;

    explicit RecordingWriter(QObject *parent = nullptr);
    // A writer still finishing leaves its thread to end the file on its own.
    ~RecordingWriter() override;

    // Writes `firstLine` and then the rows to `sink`, named `path` in messages. A writer still
    // finishing an earlier file leaves that to its thread, unreported.
    void start(std::unique_ptr<RecordingSink> sink, const QString &path,
               const QByteArray &firstLine);
    void append(const QByteArray &row);
    // Hands over what is gathered and returns; finished() follows once all of it is written,
    // kept by the disk and the file is closed.
    void finish();
    bool isOpen() const { return m_open; }
    // Finished, or failed, and the thread is still writing and closing the file.
    bool finishing() const { return !m_open && m_thread.joinable(); }
    QString path() const { return m_path; }
    qint64 bytes() const { return m_bytes; }
    // Of those, the bytes the disk has not taken yet (while open or finishing).
    qint64 bytesLeft() const;

signals:
    // The file is closed: after finish(), or by itself when a write failed. `reason` is the
    // system's word for what could not be written.
    void finished(bool ok, const QString &reason);

private:
    struct Shared;
    static void writeAll(const std::shared_ptr<Shared> &shared); // the writing thread
    void handOver();
    void ended(quint64 run, const QString &failure);
    void abandon();

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    QTimer m_flush;
    QByteArray m_gathered;
    QString m_path;
    qint64 m_bytes = 0;
    quint64 m_run = 0;
    bool m_open = false;
};
