/*
 * Runs the task through a single-shot precise timer whose delay keeps runs at least one interval
 * apart, counted from the last run's start; runNow cuts a pending wait short.
 */
#include "FramePacer.h"

FramePacer::FramePacer(std::function<void()> task, int intervalMs, QObject *parent)
    : QObject(parent), m_task(std::move(task)), m_interval(intervalMs)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FramePacer::run);
}

void FramePacer::request()
{
    if (m_timer.isActive())
        return;
    // Before any run, since equals the interval, giving no delay; with interval 16 and a run 10 ms
    // ago, the wait is 6 ms.
    const qint64 since = m_sinceRun.isValid() ? m_sinceRun.elapsed() : m_interval;
    m_timer.start(int(qMax<qint64>(0, m_interval - since)));
}

void FramePacer::runNow()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    run();
}

void FramePacer::run()
{
    m_sinceRun.start();
    m_task();
}
