#pragma once

#include "RecordingWriter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

class Clock;
class Operator;
struct LiveValues;

// "Record Session": every complete screen's decoded values, as a row of a recording file in
// recordings/ of the per-user data folder (named by date and time), with no length limit. A
// stop, a disconnect or the end of the program closes the file; a failed write stops the
// recording and says which file and why.
class SessionRecorder : public QObject
{
    Q_OBJECT
public:
    SessionRecorder(Operator &op, Clock &clock, QObject *parent = nullptr);

    static QString defaultFolder();
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // Starts a new file; false (said to the operator) when it cannot be made.
    bool start();
    void stop();
    bool recording() const { return m_writer.isOpen(); }
    // One screen's values.
    void record(const LiveValues &values);

    QString path() const { return m_writer.path(); }
    qint64 records() const { return m_records; }
    qint64 elapsedMs() const { return m_since.isValid() ? m_since.elapsed() : 0; }
    // "REC 00:12:05  210,345 records  14.2 MB"
    QString statusText() const;

signals:
    void recordingChanged(bool recording);

private:
    void writeFailed(const QString &reason);

    Operator &m_operator;
    Clock &m_clock;
    QString m_folder;
    RecordingWriter m_writer;
    QElapsedTimer m_since;
    qint64 m_records = 0;
};
