/*
 * Records each decoded screen as a CSV row through a RecordingWriter, whose writing thread does
 * the disk work. start() names the file from the clock, makes the folder and the sink (a test
 * maker or a FileSink), then writes a header that carries the start time. record() appends rows
 * timed from an elapsed timer. stop() only finishes the writer. The writer's finished signal
 * arrives later, and m_stopSaid keeps recordingChanged(false) to one emission per recording.
 * waitForLastRows() pumps events until the thread has closed the file, and offers the operator a
 * way out.
 */
#include "SessionRecorder.h"

#include "common/Clock.h"
#include "common/Operator.h"
#include "common/Wait.h"
#include "LastRowsView.h"
#include "RecordingFormat.h"
#include "RecordingSink.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

SessionRecorder::SessionRecorder(Operator &op, Clock &clock, QObject *parent)
    : QObject(parent), m_operator(op), m_clock(clock), m_folder(defaultFolder())
{
    // m_stopSaid is still false only when the writer ended by itself after a failed write. That
    // case still owes listeners recordingChanged(false), which stop() would otherwise have sent.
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
    // Already recording: no new file is made, and the caller is told it is recording.
    if (recording())
        return true;
    // A new writer start would abandon the earlier file's thread unreported, so starting is
    // refused until it ends.
    if (finishing()) {
        m_operator.message(QStringLiteral("The last recording's rows are still being written "
                                          "to %1. Start again when they are.")
                               .arg(QDir::toNativeSeparators(path())),
                           Operator::Icon::Information);
        return false;
    }
    QString error;
    // Names are to the second. Two starts within one second get _2, _3 and so on from the sink
    // maker.
    const QString base =
        m_folder + u'/' + m_clock.now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString extension = QStringLiteral(".csv");
    // Set before the sink is made, so the error message names the intended file even when the
    // folder fails.
    QString path = base + extension;
    if (!QDir().mkpath(m_folder)) {
        error = QStringLiteral("the folder cannot be made");
    } else if (std::unique_ptr<RecordingSink> sink =
                   m_makeSink ? m_makeSink(base, extension, &path, &error)
                              : FileSink::create(base, extension, &path, &error)) {
        // The start's wall-clock time rides in a last column of its own, empty in every row.
        m_startedAt = m_clock.now();
        // The header has one more column than the data, holding the start time. Each row ends with
        // ",\r\n", giving an empty field in that column so every line has the same count.
        m_writer.start(std::move(sink), path,
                       (RecordingFormat::headerRow() + u',' +
                        RecordingFormat::startColumn(m_startedAt) + QStringLiteral("\r\n"))
                           .toUtf8());
        // Counters and the elapsed timer restart only once the file exists, so a failed start
        // leaves the last figures.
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
    // The time to the microsecond: screens come a few ms apart, and those the terminal took
    // in one go after a busy moment still keep their order and their own times.
    const double ms = double(m_since.nsecsElapsed()) / 1e6;
    m_writer.append(
        (RecordingFormat::row(ms, values, extendedScale) + QStringLiteral(",\r\n")).toUtf8());
    ++m_records;
}

QString SessionRecorder::statusText() const
{
    if (finishing())
        return QStringLiteral("Writing the recording's last rows...");
    if (!recording())
        return QString();
    // Whole seconds split into hours, minutes and seconds. 3725 s shows as 01:02:05.
    const qint64 s = elapsedMs() / 1000;
    return QStringLiteral("REC %1:%2:%3  %4 records  %5")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().toString(m_records), QLocale::c().formattedDataSize(m_writer.bytes()));
}

bool SessionRecorder::waitForLastRows(LastRowsView *view)
{
    QElapsedTimer waited;
    waited.start();
    qint64 shownAt = -1;
    // True once the thread has closed the file. Otherwise it may show or refresh the waiting view
    // as a side effect.
    const auto written = [&] {
        if (!finishing())
            return true;
        // Shown after a moment (a disk that keeps up never shows it), then kept up to date.
        if (view && waited.elapsed() >= quietWaitMs &&
            (shownAt < 0 || waited.elapsed() - shownAt >= 200)) {
            view->showWaiting(path(), m_writer.bytesLeft());
            shownAt = waited.elapsed();
        }
        return false;
    };
    while (!written()) {
        // Pumps events until the rows are written or the view passes on a stop request.
        waitUntil([&] { return written() || (view && view->takeStopRequest()); }, 0);
        if (written())
            break;
        const QString warning =
            QStringLiteral("The end of the recording %1 is not written yet: %2 of it are still "
                           "waiting for the disk.\n\nIf the terminal ends now, the end of the "
                           "file will be missing. Stop waiting anyway?")
                .arg(QDir::toNativeSeparators(path()),
                     QLocale::c().formattedDataSize(m_writer.bytesLeft()));
        // Stop is not the default. If the rows landed while the question was open, finishing() is
        // false, the loop ends, and true is returned.
        if (m_operator.confirm(warning, QStringLiteral("Stop Waiting"),
                               QStringLiteral("Keep Waiting"), false) &&
            finishing()) {
            view->closeWaiting();
            return false;
        }
    }
    if (view && shownAt >= 0)
        view->closeWaiting();
    return true;
}

void SessionRecorder::writeFailed(const QString &path, const QString &reason)
{
    // The note that earlier rows are kept is added only when the file still exists at its path.
    m_operator.message(QStringLiteral("The recording stopped: %1 could not be written (%2).%3")
                           .arg(QDir::toNativeSeparators(path), reason,
                                QFileInfo::exists(path)
                                    ? QStringLiteral(" What was written until then is kept.")
                                    : QString()),
                       Operator::Icon::Error);
}
