#include "RecordingWriter.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The writing thread's end: the file, written and synced piece by piece.
class RecordingSink : public QObject
{
    Q_OBJECT
public:
    explicit RecordingSink(const QString &path) : m_file(path) {}
    bool open(QString *error)
    {
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true;
        *error = m_file.errorString();
        return false;
    }
    void write(const QByteArray &bytes)
    {
        if (m_failed || bytes.isEmpty())
            return;
        if (m_file.write(bytes) != bytes.size() || !m_file.flush() || !sync()) {
            m_failed = true;
            emit failed(m_file.errorString().isEmpty() ? QStringLiteral("the disk did not take it")
                                                       : m_file.errorString());
        }
    }
    void close() { m_file.close(); }

signals:
    void failed(const QString &reason);

private:
    bool sync()
    {
#ifdef Q_OS_UNIX
        return ::fdatasync(m_file.handle()) == 0;
#else
        return true;
#endif
    }
    QFile m_file;
    bool m_failed = false;
};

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
    auto *sink = new RecordingSink(path);
    if (!sink->open(error)) {
        delete sink;
        return false;
    }
    m_sink = sink;
    m_sink->moveToThread(&m_thread);
    connect(m_sink, &RecordingSink::failed, this, &RecordingWriter::sinkFailed,
            Qt::QueuedConnection);
    connect(&m_thread, &QThread::finished, m_sink, &QObject::deleteLater);
    m_thread.start();
    m_path = path;
    m_bytes = 0;
    m_open = true;
    m_gathered.reserve(1 << 20);
    append(firstLine);
    handOver();
    m_flush.start();
    return true;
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
    if (!m_sink || m_gathered.isEmpty())
        return;
    QMetaObject::invokeMethod(m_sink, [sink = m_sink, bytes = m_gathered] { sink->write(bytes); });
    m_gathered.clear();
}

void RecordingWriter::close()
{
    if (!m_sink)
        return;
    m_flush.stop();
    handOver();
    QMetaObject::invokeMethod(m_sink, [sink = m_sink] { sink->close(); });
    m_thread.quit();
    m_thread.wait();
    m_sink = nullptr;
    m_open = false;
}

void RecordingWriter::sinkFailed(const QString &reason)
{
    if (!m_open)
        return;
    close();
    emit failed(reason);
}

#include "RecordingWriter.moc"
