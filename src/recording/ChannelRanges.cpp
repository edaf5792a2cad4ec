/*
 * Keeps one vertical range per channel. reset computes each channel's extremes over the whole
 * recording once and starts every range from them. follow recomputes the ranges for a time window
 * and widens each with the overlay channel paired to it. rangeOf turns a set of extremes into the
 * pair that range() returns, and that pair is never zero-high.
 */
#include "ChannelRanges.h"

#include <algorithm>

namespace {

std::pair<float, float> rangeOf(const RangeSummary::Extremes &e)
{
    if (!e.any())
        return {0.f, 1.f};
    // A flat channel, for example every sample 3.0, gives min == max and is drawn from 2 to 4,
    // centred on its value.
    return e.max > e.min ? std::pair{e.min, e.max} : std::pair{e.min - 1, e.max + 1};
}

// The records drawn between two times: the visible ones and the neighbours the lines run to.
std::pair<qsizetype, qsizetype> drawn(const RecordingData &data, double from, double to)
{
    // Subtracting one from firstAtOrAfter takes in the record left of the window. Adding two to
    // lastAtOrBefore makes the exclusive end one past the record right of it. Both ends are
    // clamped to the recording.
    return {std::max<qsizetype>(data.firstAtOrAfter(from) - 1, 0),
            std::min(data.lastAtOrBefore(to) + 2, data.size())};
}

} // namespace

void ChannelRanges::reset(const RecordingData &data)
{
    m_whole.clear();
    m_ranges.clear();
    for (const RecordingData::Channel &channel : data.channels) {
        m_whole.push_back(channel.summary.extremes(0, data.size()));
        m_ranges.push_back(rangeOf(m_whole.back()));
    }
}

void ChannelRanges::follow(const RecordingData &data, const RecordingOverlay &overlay,
                           double fromMs, double toMs, bool whole)
{
    const auto [from, to] = drawn(data, fromMs, toMs);
    const RecordingData *other = overlay.data();
    // The overlay's window is moved back by its shift so that its records line up with this
    // recording's times. An inactive overlay gives an empty stretch, which the check below skips.
    const auto [otherFrom, otherTo] =
        overlay.active()
            ? (whole ? std::pair<qsizetype, qsizetype>{0, other->size()}
                     : drawn(*other, fromMs - overlay.shiftMs(), toMs - overlay.shiftMs()))
            : std::pair<qsizetype, qsizetype>{0, 0};
    // The loop stops at whichever is shorter, m_ranges or data.channels, so it never indexes past
    // either.
    for (size_t c = 0; c < m_ranges.size() && c < data.channels.size(); ++c) {
        RangeSummary::Extremes e = whole ? m_whole[c] : data.channels[c].summary.extremes(from, to);
        if (const int oc = overlay.channel(int(c)); oc >= 0 && otherTo > otherFrom) {
            const RangeSummary::Extremes o =
                other->channels[size_t(oc)].summary.extremes(otherFrom, otherTo);
            e.min = std::min(e.min, o.min);
            e.max = std::max(e.max, o.max);
        }
        m_ranges[c] = rangeOf(e);
    }
}

std::pair<float, float> ChannelRanges::range(int channel) const
{
    return channel >= 0 && channel < int(m_ranges.size()) ? m_ranges[size_t(channel)]
                                                          : std::pair{0.f, 1.f};
}

bool ChannelRanges::hasValues(int channel) const
{
    return channel >= 0 && channel < int(m_whole.size()) && m_whole[size_t(channel)].any();
}
