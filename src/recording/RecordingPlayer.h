#pragma once

#include "RecordingData.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

// Plays a recording with its own timing, scaled by a speed (0.25× to 8×): the position is
// the last record whose time has come. Where the screens paused it goes on with the next
// record after one usual step, unless asked to keep real time. Pause, step one record either
// way, seek to a record or a time. It only moves a position; whoever shows the record listens
// to positionChanged.
class RecordingPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr double speeds[] = {0.25, 0.5, 1, 2, 4, 8};

    explicit RecordingPlayer(QObject *parent = nullptr);

    void setData(std::shared_ptr<const RecordingData> data);
    const RecordingData *data() const { return m_data.get(); }
    qsizetype position() const { return m_position; }
    bool playing() const { return m_timer.isActive(); }
    double speed() const { return m_speed; }
    // Waits through the recording's pauses as they were (off: skips them).
    void setRealTime(bool realTime);
    bool realTime() const { return m_realTime; }
    // The recording's time that playback has come to (the position's time when paused).
    double playedMs() const;

    // From the position on (from the start when at the end).
    void play();
    void pause();
    void setSpeed(double speed);
    void step(int records);
    void seekRecord(qsizetype record);
    void seekTime(double ms);

signals:
    void positionChanged(qsizetype record);
    void playingChanged(bool playing);

private:
    void tick();
    // Playback time restarts from the position's time now.
    void anchor();
    void moveTo(qsizetype record);

    std::shared_ptr<const RecordingData> m_data;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_anchorMs = 0;
    double m_speed = 1;
    bool m_realTime = false;
    qsizetype m_position = 0;
};
