#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs a task at most once per display frame. The ECU can stream several hundred screens a
// second while a screen refreshes sixty times, so windows gather what changed and render it
// here: request() after any change; the task runs once the current handler has returned when
// the last run is at least a frame ago, else at the start of the next frame. A burst of
// requests thus runs the task once a frame, and the last request of a burst is never lost.
class FramePacer : public QObject
{
    Q_OBJECT
public:
    static constexpr int frameMs = 16; // about 60 frames a second

    explicit FramePacer(std::function<void()> task, int intervalMs = frameMs,
                        QObject *parent = nullptr);

    void request();
    bool pending() const { return m_timer.isActive(); }
    // Runs a pending task now (a window about to be read or grabbed).
    void runNow();
    int interval() const { return m_interval; }

private:
    void run();

    std::function<void()> m_task;
    int m_interval;
    QTimer m_timer;
    QElapsedTimer m_sinceRun;
};
