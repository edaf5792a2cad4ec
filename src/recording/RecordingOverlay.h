#pragma once

#include "RecordingData.h"

#include <memory>
#include <vector>

// A second recording laid over a first for a before-and-after comparison: its records shifted
// in time so that a chosen moment of it sits at a chosen moment of the first (at first, start
// at start), and its channels matched to the first's by their column. Recordings that share
// no channel, or one whose axis counts records over one in time, still lay over each other;
// the viewer says what does not match.
class RecordingOverlay
{
public:
    RecordingOverlay() = default;
    RecordingOverlay(const RecordingData &base, std::shared_ptr<const RecordingData> overlay);

    bool active() const { return m_data && m_data->size() > 0; }
    const RecordingData *data() const { return m_data.get(); }
    // The first recording's time of an overlay time is that time plus the shift.
    double shiftMs() const { return m_shiftMs; }
    void setShiftMs(double ms) { m_shiftMs = ms; }
    // Shifts the overlay so that its record `record` sits at the first recording's `baseMs`.
    void align(qsizetype record, double baseMs);
    // The overlay's record shown at the first recording's time `baseMs`: the last at or before
    // it, -1 before the overlay's first record or past its last.
    qsizetype recordAt(double baseMs) const;
    // The overlay's channel for the first recording's channel `channel`, -1 when it has none.
    int channel(int channel) const;
    int sharedChannels() const;

private:
    std::shared_ptr<const RecordingData> m_data;
    std::vector<int> m_channels;
    double m_shiftMs = 0;
};
