#pragma once

#include "RecordingWriter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

class Clock;
class LastRowsView;
class Operator;
struct LiveValues;

// "Record Session": every complete screen's decoded values, as a row of a recording file in
// recordings/ of the per-user data folder (named by date and time), with no length limit: the
// time since the start to the microsecond, and the start's wall-clock time in the header. A
// stop, a disconnect or the end of the program closes the file; the last rows go to the disk
// behind the window's back, and a failed write stops the recording and says which file and
// why. The end of the program waits for them however long the disk takes, unless the operator,
// warned that the file's end will be missing, chooses not to.
class SessionRecorder : public QObject
{
    Q_OBJECT
public:
    SessionRecorder(Operator &op, Clock &clock, QObject *parent = nullptr);

    // Makes the file of a new recording: a name that was not taken (`base` + `extension`, or
    // with _2, _3, ...), said in `path`; null with the reason when none can be made.
    using SinkMaker = std::function<std::unique_ptr<RecordingSink>(
        const QString &base, const QString &extension, QString *path, QString *error)>;

    static QString defaultFolder();
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    // Where new recordings go instead of files (for tests).
    void setSinkMaker(SinkMaker maker) { m_makeSink = std::move(maker); }

    // Starts a new file; false (said to the operator) when it cannot be made or the last
    // recording is still being written.
    bool start();
    // Ends the recording at once; its last rows are written and the file closed on the
    // writing thread, then finished() (a failure said to the operator, naming the file and
    // the reason).
    void stop();
    bool recording() const { return m_writer.isOpen(); }
    // Stopped, and the last rows are still on their way to the disk.
    bool finishing() const { return m_writer.finishing(); }
    // One screen's values; `extendedScale` when the load sites show the 55 psi labels.
    void record(const LiveValues &values, bool extendedScale = false);
    // Waits until the last rows of a stopped recording are on the disk, pumping events: after
    // a moment `view` (if any) shows the file and what is left. When the operator asks to stop
    // waiting, a warning says the file's end will be missing; false when they confirm it.
    bool waitForLastRows(LastRowsView *view);
    static constexpr int quietWaitMs = 500; // before the wait is shown
    QDateTime startedAt() const { return m_startedAt; }

    QString path() const { return m_writer.path(); }
    qint64 records() const { return m_records; }
    qint64 elapsedMs() const { return m_since.isValid() ? m_since.elapsed() : 0; }
    // "REC 00:12:05  210,345 records  14.2 MB", or that the last rows are being written.
    QString statusText() const;

signals:
    void recordingChanged(bool recording);
    // The file of the last recording is closed; `written` when all of it reached the disk.
    void finished(bool written);

private:
    void writeFailed(const QString &path, const QString &reason);

    Operator &m_operator;
    Clock &m_clock;
    QString m_folder;
    SinkMaker m_makeSink;
    RecordingWriter m_writer;
    QElapsedTimer m_since;
    QDateTime m_startedAt;
    qint64 m_records = 0;
    bool m_stopSaid = true; // recordingChanged(false) said for the last recording
};
