#include "SessionRecorder.h"

#include "common/Clock.h"
#include "common/Operator.h"
#include "RecordingFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

SessionRecorder::SessionRecorder(Operator &op, Clock &clock, QObject *parent)
    : QObject(parent), m_operator(op), m_clock(clock), m_folder(defaultFolder())
{
    connect(&m_writer, &RecordingWriter::failed, this, &SessionRecorder::writeFailed);
}

QString SessionRecorder::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recordings");
}

bool SessionRecorder::start()
{
    if (recording())
        return true;
    QString error;
    const QString base =
        m_folder + u'/' + m_clock.now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString path = base + QStringLiteral(".csv");
    // A second start within the same second gets a file of its own.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("_%1.csv").arg(n);
    if (!QDir().mkpath(m_folder)) {
        error = QStringLiteral("the folder cannot be made");
    } else if (m_writer.open(path, RecordingFormat::headerRow().toUtf8() + "\r\n", &error)) {
        m_records = 0;
        m_since.start();
        emit recordingChanged(true);
        return true;
    }
    m_operator.message(QStringLiteral("The recording cannot start: %1 cannot be written (%2).")
                           .arg(QDir::toNativeSeparators(path), error),
                       Operator::Icon::Error);
    return false;
}

void SessionRecorder::stop()
{
    if (!recording())
        return;
    m_writer.close();
    emit recordingChanged(false);
}

void SessionRecorder::record(const LiveValues &values)
{
    if (!recording())
        return;
    m_writer.append(RecordingFormat::row(m_since.elapsed(), values).toUtf8() + "\r\n");
    ++m_records;
}

QString SessionRecorder::statusText() const
{
    if (!recording())
        return QString();
    const qint64 s = elapsedMs() / 1000;
    return QStringLiteral("REC %1:%2:%3  %4 records  %5")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().toString(m_records), QLocale::c().formattedDataSize(m_writer.bytes()));
}

void SessionRecorder::writeFailed(const QString &reason)
{
    const QString path = m_writer.path();
    emit recordingChanged(false);
    m_operator.message(
        QStringLiteral("The recording stopped: %1 could not be written (%2). What was written "
                       "until then is kept.")
            .arg(QDir::toNativeSeparators(path), reason),
        Operator::Icon::Error);
}
