#pragma once

// What the recording tests share: the header of an older recording, its rows, a disk for the
// writer that holds writes or is full, a recording stopped on a disk that holds it, and a
// screen's values.
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "live/LiveValues.h"
#include "recording/RecordingData.h"
#include "recording/RecordingSink.h"
#include "recording/SessionRecorder.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

// The header of recordings made before the site labels' sources were recorded: such files
// open as they always did.
inline const QByteArray header =
    "time_ms,rpm,load,load_unit,tps_pct,timing_deg,injector_ms,water_c,"
    "air_c,battery_v,afr,aux1_ms,status,errors,rpm_site,load_site\r\n";

// A recording row: time, rpm, afr, status and the running cell; the other values fixed.
inline QByteArray row(double ms, int rpm, double afr = 14.7, const QByteArray &status = "",
                      int rpmSite = 1, int loadSite = 1)
{
    // time_ms, rpm, load, load_unit, tps_pct, timing_deg, injector_ms, water_c, air_c,
    // battery_v, afr, aux1_ms, status, errors, rpm_site, load_site
    return QByteArray::number(ms) + ',' + QByteArray::number(rpm) +
           ",8,psi,12,20,3.45,95,30,13.8," + QByteArray::number(afr) + ",,\"" + status +
           "\",\"\"," + QByteArray::number(rpmSite) + ',' + QByteArray::number(loadSite) + "\r\n";
}

// A disk for the writer that can hold each write until the test releases it, and can be full.
struct TestDisk
{
    std::mutex lock;
    QByteArray kept; // what was written and synced
    int writes = 0;
    bool closed = false;
    bool full = false;
    bool slow = false;
    QSemaphore writing, released;
};

class TestSink : public RecordingSink
{
public:
    explicit TestSink(std::shared_ptr<TestDisk> disk) : m_disk(std::move(disk)) {}
    bool write(const QByteArray &bytes, QString *error) override
    {
        if (m_disk->slow) {
            m_disk->writing.release();
            m_disk->released.acquire();
        }
        const std::lock_guard lock(m_disk->lock);
        ++m_disk->writes;
        if (m_disk->full) {
            *error = QStringLiteral("No space left on device");
            return false;
        }
        m_disk->kept += bytes;
        return true;
    }
    bool close(QString *) override
    {
        const std::lock_guard lock(m_disk->lock);
        m_disk->closed = true;
        return true;
    }

private:
    std::shared_ptr<TestDisk> m_disk;
};

// A recorder that writes to `disk`, as a file in `folder` would be named.
inline void writeTo(SessionRecorder &recorder, const std::shared_ptr<TestDisk> &disk)
{
    recorder.setSinkMaker([disk](const QString &base, const QString &extension, QString *path,
                                 QString *) -> std::unique_ptr<RecordingSink> {
        *path = base + extension;
        return std::make_unique<TestSink>(disk);
    });
}

inline LiveValues screen(int rpm, const QString &status = {})
{
    LiveValues values;
    values.rpmText = QString::number(rpm);
    values.statusText = status;
    values.runningPage = 3;
    values.runningRefPoint = 4;
    return values;
}

// A recorder whose disk holds every write, with `rows` rows stopped and on
// their way.
struct StalledRecording
{
    ScriptedOperator op;
    ManualClock clock;
    SessionRecorder recorder{op, clock};
    std::shared_ptr<TestDisk> disk = std::make_shared<TestDisk>();
    QTemporaryDir dir;

    bool stop(int rows = 500)
    {
        recorder.setFolder(dir.path());
        disk->slow = true;
        writeTo(recorder, disk);
        if (!recorder.start() || !disk->writing.tryAcquire(1, 5000))
            return false; // the header's write is held
        for (int i = 0; i < rows; ++i)
            recorder.record(screen(1000 + i));
        recorder.stop();
        return recorder.finishing();
    }
    ~StalledRecording()
    {
        // The disk lets go, so the writing thread ends within the test.
        disk->released.release(100000);
        QSignalSpy finished(&recorder, &SessionRecorder::finished);
        if (recorder.finishing())
            finished.wait(5000);
    }
};

inline float value(const RecordingData &data, const char *column, qsizetype record)
{
    return data.channels[size_t(data.channelIndex(QLatin1String(column)))].values[size_t(record)];
}
