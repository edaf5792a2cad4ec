#include "RecordingWriter.h"

#include "RecordingSink.h"

RecordingWriter::RecordingWriter(QObject *parent) : QObject(parent)
{
    m_flush.setInterval(flushMs);
    connect(&m_flush, &QTimer::timeout, this, &RecordingWriter::handOver);
}

RecordingWriter::~RecordingWriter()
{
    close();
}

bool RecordingWriter::open(const QString &path, const QByteArray &firstLine, QString *error)
{
    close();
    std::unique_ptr<FileSink> sink = FileSink::open(path, error);
    if (!sink)
        return false;
    start(std::move(sink), path, firstLine);
    return true;
}

void RecordingWriter::start(std::unique_ptr<RecordingSink> sink, const QString &path,
                            const QByteArray &firstLine)
{
    close();
    m_sink = std::move(sink);
    m_queue.clear();
    m_closing = false;
    m_failure.clear();
    m_path = path;
    m_bytes = 0;
    m_open = true;
    ++m_run;
    m_gathered.reserve(1 << 20);
    m_thread = std::thread(&RecordingWriter::writeAll, this);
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
        const std::lock_guard lock(m_lock);
        // A copy of its size: the gathering buffer keeps its room.
        m_queue.emplace_back(m_gathered.constData(), m_gathered.size());
    }
    m_wake.notify_one();
    m_gathered.resize(0);
}

void RecordingWriter::writeAll()
{
    const quint64 run = m_run;
    bool failed = false;
    for (;;) {
        std::deque<QByteArray> pieces;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_closing; });
            if (m_queue.empty())
                break; // closing, and everything handed over is written
            pieces.swap(m_queue);
        }
        if (failed)
            continue; // what comes after a failed write would leave a hole in the file
        // A backlog (a slow disk) goes in one write.
        QByteArray bytes = std::move(pieces.front());
        for (size_t i = 1; i < pieces.size(); ++i)
            bytes += pieces[i];
        QString error;
        if (!m_sink->write(bytes, &error)) {
            failed = true;
            {
                const std::lock_guard lock(m_lock);
                m_failure = error;
            }
            QMetaObject::invokeMethod(
                this, [this, run] { sinkFailed(run); }, Qt::QueuedConnection);
        }
    }
    QString error;
    if (!m_sink->close(&error) && !failed) {
        const std::lock_guard lock(m_lock);
        m_failure = error;
    }
}

bool RecordingWriter::close(QString *error)
{
    if (!m_thread.joinable())
        return true;
    m_flush.stop();
    handOver();
    {
        const std::lock_guard lock(m_lock);
        m_closing = true;
    }
    m_wake.notify_one();
    m_thread.join();
    m_sink.reset();
    m_open = false;
    m_gathered = QByteArray();
    if (error)
        *error = m_failure;
    return m_failure.isEmpty();
}

void RecordingWriter::sinkFailed(quint64 run)
{
    // A report that arrives after the file was closed was said by the close.
    if (!m_open || run != m_run)
        return;
    QString reason;
    close(&reason);
    emit failed(reason);
}
