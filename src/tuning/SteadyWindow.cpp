/*
 * Tracks, record by record, whether RPM and throttle held steady over the window before the
 * current record. moveTo() advances the end one record at a time and feeds each value to two
 * Extremes, whose queue fronts give the window's highest and lowest. It then advances the start
 * and drops older indices, so steady() and rpmFalling() reflect the last moveTo().
 */
#include "SteadyWindow.h"

#include "SuggestionOptions.h"

#include <cmath>
#include <limits>

SteadyWindow::SteadyWindow(const std::vector<double> &timeMs, const std::vector<float> *rpm,
                           const std::vector<float> *tps, const SuggestionOptions &options)
    : m_time(timeMs), m_windowMs(options.steadyWindowMs),
      m_rpmChange(options.maxRpmPerSecond * options.steadyWindowMs / 1000),
      m_tpsChange(options.maxTpsPerSecond * options.steadyWindowMs / 1000), m_rpmColumn(rpm),
      m_rpm(rpm), m_tps(tps)
{
}

bool SteadyWindow::pauseBefore(qsizetype record) const
{
    return record > 0 && m_time[size_t(record)] - m_time[size_t(record - 1)] > m_windowMs;
}

void SteadyWindow::moveTo(qsizetype record)
{
    while (m_end < record) {
        ++m_end;
        // After a pause the window restarts at this record, so values before the gap never count
        // against it.
        if (pauseBefore(m_end)) {
            m_start = m_end;
            m_rpm.clear();
            m_tps.clear();
        }
        m_rpm.push(m_end);
        m_tps.push(m_end);
    }
    const double from = m_time[size_t(m_end)] - m_windowMs;
    // Leaves m_start at the last record at or before end minus window: with records every 100 ms
    // and a 300 ms window, an end at 1000 ms stops the start at 700 ms.
    while (m_start < m_end && m_time[size_t(m_start + 1)] <= from)
        ++m_start;
    m_rpm.dropBefore(m_start);
    m_tps.dropBefore(m_start);
}

bool SteadyWindow::steady() const
{
    return m_end >= 0 && m_time[size_t(m_start)] <= m_time[size_t(m_end)] - m_windowMs &&
           m_rpm.range() <= m_rpmChange && m_tps.range() <= m_tpsChange;
}

bool SteadyWindow::rpmFalling() const
{
    if (!m_rpmColumn || m_end < 0)
        return false;
    const float now = (*m_rpmColumn)[size_t(m_end)];
    return !std::isnan(now) && m_rpm.highest() - now > m_rpmChange;
}

void SteadyWindow::Extremes::clear()
{
    m_high = {};
    m_low = {};
}

template <typename Keeps>
void SteadyWindow::Extremes::push(Queue &queue, qsizetype record, Keeps keeps)
{
    const float v = (*m_values)[size_t(record)];
    // Entries the new value matches or beats are removed from the back, so the high queue falls
    // strictly and the low queue rises strictly from head to back, keeping the pass over a
    // recording linear.
    while (queue.at.size() > queue.head && !keeps((*m_values)[size_t(queue.at.back())], v))
        queue.at.pop_back();
    queue.at.push_back(record);
}

void SteadyWindow::Extremes::push(qsizetype record)
{
    if (!m_values || std::isnan((*m_values)[size_t(record)]))
        return;
    push(m_high, record, [](float kept, float v) { return kept > v; });
    push(m_low, record, [](float kept, float v) { return kept < v; });
}

void SteadyWindow::Extremes::dropBefore(Queue &queue, qsizetype record)
{
    while (queue.head < queue.at.size() && queue.at[queue.head] < record)
        ++queue.head;
    // What has left the window is given back now and then, not at every step.
    if (queue.head >= 4096 && queue.head * 2 >= queue.at.size()) {
        queue.at.erase(queue.at.begin(), queue.at.begin() + qsizetype(queue.head));
        queue.head = 0;
    }
}

void SteadyWindow::Extremes::dropBefore(qsizetype record)
{
    dropBefore(m_high, record);
    dropBefore(m_low, record);
}

double SteadyWindow::Extremes::highest() const
{
    return m_high.head < m_high.at.size() ? value(m_high)
                                          : -std::numeric_limits<double>::infinity();
}

double SteadyWindow::Extremes::range() const
{
    return m_high.head < m_high.at.size() ? value(m_high) - value(m_low) : 0;
}
