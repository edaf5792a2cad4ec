#include "RecordingWriter.h"

#include "RecordingSink.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// What the writing thread shares with the writer. The thread holds it too, so a writer
// deleted while a wedged disk holds a write leaves the thread nothing freed to touch.
struct RecordingWriter::Shared
{
    std::mutex lock;
    std::condition_variable wake;
    std::deque<QByteArray> queue;
    bool closing = false;
    RecordingWriter *owner = nullptr; // where the end is reported; null once abandoned
    quint64 run = 0;                  // which of the owner's files this is
    std::unique_ptr<RecordingSink> sink;
    std::atomic<qint64> written = 0; // bytes the disk has taken
};

RecordingWriter::RecordingWriter(QObject *parent) : QObject(parent)
{
    m_flush.setInterval(flushMs);
    connect(&m_flush, &QTimer::timeout, this, &RecordingWriter::handOver);
}

RecordingWriter::~RecordingWriter()
{
    finish();
    abandon();
}

void RecordingWriter::start(std::unique_ptr<RecordingSink> sink, const QString &path,
                            const QByteArray &firstLine)
{
    finish();
    abandon();
    m_shared = std::make_shared<Shared>();
    m_shared->sink = std::move(sink);
    m_shared->owner = this;
    m_shared->run = ++m_run;
    m_path = path;
    m_bytes = 0;
    m_open = true;
    m_gathered.reserve(1 << 20);
    m_thread = std::thread(&RecordingWriter::writeAll, m_shared);
    append(firstLine);
    handOver();
    m_flush.start();
}

void RecordingWriter::append(const QByteArray &row)
{
    if (!m_open)
        return;
    m_gathered += row;
    m_bytes += row.size();
}

void RecordingWriter::handOver()
{
    if (!m_open || m_gathered.isEmpty())
        return;
    {
        const std::lock_guard lock(m_shared->lock);
        // A copy of its size: the gathering buffer keeps its room.
        m_shared->queue.emplace_back(m_gathered.constData(), m_gathered.size());
    }
    m_shared->wake.notify_one();
    m_gathered.resize(0);
}

void RecordingWriter::writeAll(const std::shared_ptr<Shared> &shared)
{
    QString failure;
    for (;;) {
        std::deque<QByteArray> pieces;
        {
            std::unique_lock lock(shared->lock);
            shared->wake.wait(lock, [&] { return !shared->queue.empty() || shared->closing; });
            if (shared->queue.empty())
                break; // closing, and everything handed over is written
            pieces.swap(shared->queue);
        }
        // A backlog (a slow disk) goes in one write.
        QByteArray bytes = std::move(pieces.front());
        for (size_t i = 1; i < pieces.size(); ++i)
            bytes += pieces[i];
        // What comes after a failed write would leave a hole in the file: the writing ends.
        if (!shared->sink->write(bytes, &failure))
            break;
        shared->written += bytes.size();
    }
    QString error;
    if (!shared->sink->close(&error) && failure.isEmpty())
        failure = error;
    const std::lock_guard lock(shared->lock);
    if (RecordingWriter *owner = shared->owner)
        QMetaObject::invokeMethod(
            owner, [owner, run = shared->run, failure] { owner->ended(run, failure); },
            Qt::QueuedConnection);
}

qint64 RecordingWriter::bytesLeft() const
{
    return m_shared ? std::max<qint64>(m_bytes - m_shared->written, 0) : 0;
}

void RecordingWriter::finish()
{
    if (!m_open)
        return;
    m_flush.stop();
    handOver();
    m_open = false;
    m_gathered = QByteArray();
    {
        const std::lock_guard lock(m_shared->lock);
        m_shared->closing = true;
    }
    m_shared->wake.notify_one();
}

void RecordingWriter::ended(quint64 run, const QString &failure)
{
    if (run != m_run || !m_thread.joinable())
        return; // the report of a file abandoned for a newer one
    // The thread's last act was this report: it is done or about to be.
    m_open = false;
    m_flush.stop();
    m_gathered = QByteArray();
    m_thread.join();
    m_shared.reset();
    emit finished(failure.isEmpty(), failure);
}

void RecordingWriter::abandon()
{
    if (!m_thread.joinable())
        return;
    {
        // Under the lock: a report posted before this is dropped with the writer's events.
        const std::lock_guard lock(m_shared->lock);
        m_shared->owner = nullptr;
    }
    m_thread.detach();
    m_shared.reset();
}
