/*
 * Matches the first recording's channels to the overlay's by column name and keeps a time shift
 * between their axes. The constructor builds that match and shifts so both first records coincide;
 * align and setShiftMs change the shift later, and recordAt takes a first-recording time through
 * it to an overlay record.
 */
#include "RecordingOverlay.h"

#include <QHash>

#include <algorithm>

RecordingOverlay::RecordingOverlay(const RecordingData &base,
                                   std::shared_ptr<const RecordingData> overlay)
    : m_data(std::move(overlay))
{
    if (!m_data)
        return;
    // By a table of the overlay's columns: a file may have very many.
    QHash<QString, int> columns;
    // Walking backwards, a later insert overwrites, so a column that occurs twice matches its
    // first channel.
    for (int c = int(m_data->channels.size()) - 1; c >= 0; --c)
        columns.insert(m_data->channels[size_t(c)].column, c);
    for (const RecordingData::Channel &channel : base.channels)
        m_channels.push_back(columns.value(channel.column, -1));
    if (base.size() > 0 && m_data->size() > 0)
        m_shiftMs = base.timeMs.front() - m_data->timeMs.front();
}

void RecordingOverlay::align(qsizetype record, double baseMs)
{
    if (!active())
        return;
    record = std::clamp<qsizetype>(record, 0, m_data->size() - 1);
    m_shiftMs = baseMs - m_data->timeMs[size_t(record)];
}

qsizetype RecordingOverlay::recordAt(double baseMs) const
{
    if (!active())
        return -1;
    const double ms = baseMs - m_shiftMs;
    // A time up to one usual step after the overlay's last record still shows that record; beyond
    // it, none.
    if (ms > m_data->timeMs.back() + m_data->usualStepMs)
        return -1;
    return m_data->lastAtOrBefore(ms);
}

int RecordingOverlay::channel(int channel) const
{
    return channel >= 0 && channel < int(m_channels.size()) ? m_channels[size_t(channel)] : -1;
}

int RecordingOverlay::sharedChannels() const
{
    return int(std::count_if(m_channels.begin(), m_channels.end(), [](int c) { return c >= 0; }));
}
