#include "RecordingPlayer.h"

#include <algorithm>

RecordingPlayer::RecordingPlayer(QObject *parent) : QObject(parent)
{
    // Screens come every 3.4 ms at the fastest; a position every 10 ms is more than a display
    // shows, and the timing does not drift because it is read from the clock, not counted.
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RecordingPlayer::tick);
}

void RecordingPlayer::setData(std::shared_ptr<const RecordingData> data)
{
    pause();
    m_data = std::move(data);
    m_position = 0;
    emit positionChanged(m_position);
}

void RecordingPlayer::play()
{
    if (!m_data || m_data->size() == 0 || playing())
        return;
    if (m_position >= m_data->size() - 1)
        moveTo(0);
    anchor();
    m_timer.start();
    emit playingChanged(true);
}

void RecordingPlayer::pause()
{
    if (!playing())
        return;
    m_timer.stop();
    emit playingChanged(false);
}

void RecordingPlayer::setSpeed(double speed)
{
    // Playback goes on from the time it has come to, which may be past the position's record.
    const double at = playedMs();
    m_speed = std::clamp(speed, speeds[0], speeds[std::size(speeds) - 1]);
    m_anchorMs = at;
    m_clock.start();
}

void RecordingPlayer::step(int records)
{
    pause();
    seekRecord(m_position + records);
}

void RecordingPlayer::seekRecord(qsizetype record)
{
    if (!m_data || m_data->size() == 0)
        return;
    moveTo(std::clamp<qsizetype>(record, 0, m_data->size() - 1));
    anchor();
}

void RecordingPlayer::seekTime(double ms)
{
    if (!m_data)
        return;
    seekRecord(std::max<qsizetype>(m_data->lastAtOrBefore(ms), 0));
}

void RecordingPlayer::anchor()
{
    m_anchorMs = m_data && m_data->size() > 0 ? m_data->timeMs[size_t(m_position)] : 0;
    m_clock.start();
}

double RecordingPlayer::playedMs() const
{
    if (!playing())
        return m_data && m_data->size() > 0 ? m_data->timeMs[size_t(m_position)] : 0;
    return m_anchorMs + double(m_clock.nsecsElapsed()) / 1e6 * m_speed;
}

void RecordingPlayer::setRealTime(bool realTime)
{
    m_realTime = realTime;
}

void RecordingPlayer::tick()
{
    double played = playedMs();
    qsizetype record = std::max<qsizetype>(m_data->lastAtOrBefore(played), 0);
    // Where the screens stopped, playback goes on with the next record after one usual step
    // instead of waiting through the pause (unless it keeps real time).
    while (!m_realTime && record + 1 < m_data->size() && m_data->pauseAfter(record)) {
        const double resume = m_data->timeMs[size_t(record)] + m_data->usualStepMs;
        if (played < resume)
            break;
        const double skipped = m_data->timeMs[size_t(record + 1)] - resume;
        m_anchorMs += skipped;
        played += skipped;
        record = std::max(m_data->lastAtOrBefore(played), record + 1);
    }
    if (record != m_position)
        moveTo(record);
    if (m_position >= m_data->size() - 1)
        pause();
}

void RecordingPlayer::moveTo(qsizetype record)
{
    if (record == m_position)
        return;
    m_position = record;
    emit positionChanged(record);
}
