#pragma once

#include "RecordingOverlay.h"

#include <utility>
#include <vector>

// The vertical range each channel of a recording is drawn in: its extremes over the records in
// view and the neighbours the lines run to (or over the whole recording, by choice), with the
// overlay's values of the same channel on the same scale, so both show whole and compare. A
// channel that never changes runs across the middle; one without values spans 0 to 1.
class ChannelRanges
{
public:
    // The channels of `data`, each over the whole recording.
    void reset(const RecordingData &data);
    void follow(const RecordingData &data, const RecordingOverlay &overlay, double fromMs,
                double toMs, bool whole);
    std::pair<float, float> range(int channel) const;
    // The channel has a value somewhere in the recording.
    bool hasValues(int channel) const;

private:
    std::vector<RangeSummary::Extremes> m_whole;
    std::vector<std::pair<float, float>> m_ranges;
};
