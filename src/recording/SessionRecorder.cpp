#include "SessionRecorder.h"

#include "common/Clock.h"
#include "common/Operator.h"
#include "RecordingFormat.h"
#include "RecordingSink.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

SessionRecorder::SessionRecorder(Operator &op, Clock &clock, QObject *parent)
    : QObject(parent), m_operator(op), m_clock(clock), m_folder(defaultFolder())
{
    connect(&m_writer, &RecordingWriter::finished, this, [this](bool ok, const QString &reason) {
        if (!m_stopSaid) { // a failed write ended it
            m_stopSaid = true;
            emit recordingChanged(false);
        }
        if (!ok)
            writeFailed(m_writer.path(), reason);
        emit finished(ok);
    });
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
    if (finishing()) {
        m_operator.message(QStringLiteral("The last recording's rows are still being written "
                                          "to %1. Start again when they are.")
                               .arg(QDir::toNativeSeparators(path())),
                           Operator::Icon::Information);
        return false;
    }
    QString error;
    const QString base =
        m_folder + u'/' + m_clock.now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString extension = QStringLiteral(".csv");
    QString path = base + extension;
    if (!QDir().mkpath(m_folder)) {
        error = QStringLiteral("the folder cannot be made");
    } else if (std::unique_ptr<RecordingSink> sink =
                   m_makeSink ? m_makeSink(base, extension, &path, &error)
                              : FileSink::create(base, extension, &path, &error)) {
        m_writer.start(std::move(sink), path, RecordingFormat::headerRow().toUtf8() + "\r\n");
        m_records = 0;
        m_since.start();
        m_stopSaid = false;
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
    m_writer.finish();
    m_stopSaid = true;
    emit recordingChanged(false);
}

void SessionRecorder::record(const LiveValues &values, bool extendedScale)
{
    if (!recording())
        return;
    m_writer.append(RecordingFormat::row(m_since.elapsed(), values, extendedScale).toUtf8() +
                    "\r\n");
    ++m_records;
}

QString SessionRecorder::statusText() const
{
    if (finishing())
        return QStringLiteral("Writing the recording's last rows...");
    if (!recording())
        return QString();
    const qint64 s = elapsedMs() / 1000;
    return QStringLiteral("REC %1:%2:%3  %4 records  %5")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().toString(m_records), QLocale::c().formattedDataSize(m_writer.bytes()));
}

void SessionRecorder::writeFailed(const QString &path, const QString &reason)
{
    m_operator.message(QStringLiteral("The recording stopped: %1 could not be written (%2).%3")
                           .arg(QDir::toNativeSeparators(path), reason,
                                QFileInfo::exists(path)
                                    ? QStringLiteral(" What was written until then is kept.")
                                    : QString()),
                       Operator::Icon::Error);
}
