#pragma once

#include <QtGlobal>

#include <vector>

struct SuggestionOptions;

// RPM and throttle over the window before a record, record by record through a recording: the
// largest change of each inside the whole window (not only between its ends), so a blip or an
// oscillation that comes back within the window is not steady. A step between records longer
// than the window is a pause: the window starts again after it, and the first whole window of
// a stretch is needed before anything is steady.
class SteadyWindow
{
public:
    // Columns that are missing (null) or hold no value (NaN) never make a window unsteady.
    SteadyWindow(const std::vector<double> &timeMs, const std::vector<float> *rpm,
                 const std::vector<float> *tps, const SuggestionOptions &options);

    // Whether the step into `record` is a pause.
    bool pauseBefore(qsizetype record) const;
    // Moves the window's end to `record` (forward only).
    void moveTo(qsizetype record);
    // A whole window lies before the end, RPM and throttle within the change their rates
    // allow in it.
    bool steady() const;
    // The RPM at the end is below the window's highest by more than the steady change.
    bool rpmFalling() const;

private:
    // The highest and the lowest value of the window (indices into the column, their values
    // falling or rising from the front): each record enters and leaves once.
    class Extremes
    {
    public:
        explicit Extremes(const std::vector<float> *values) : m_values(values) {}
        void clear();
        void push(qsizetype record);
        void dropBefore(qsizetype record);
        double highest() const;
        double range() const;

    private:
        struct Queue
        {
            std::vector<qsizetype> at;
            size_t head = 0;
        };
        template <typename Keeps> void push(Queue &queue, qsizetype record, Keeps keeps);
        static void dropBefore(Queue &queue, qsizetype record);
        float value(const Queue &queue) const { return (*m_values)[size_t(queue.at[queue.head])]; }

        const std::vector<float> *m_values;
        Queue m_high, m_low;
    };

    const std::vector<double> &m_time;
    const double m_windowMs;
    const double m_rpmChange, m_tpsChange; // the most each may change in a window
    const std::vector<float> *m_rpmColumn;
    Extremes m_rpm, m_tps;
    qsizetype m_end = -1;
    // The last record a whole window before the end, or the first after the last pause.
    qsizetype m_start = 0;
};
