#pragma once

#include "RecordingData.h"

#include <vector>

// A channel drawn across `width` pixel columns of the time span [fromMs, toMs): for every
// column the minimum and maximum of the samples in it (so a single-sample spike is never lost
// when zoomed out) and its first and last sample, to join a column to the next.
namespace Decimation {

struct Column
{
    bool any = false;
    float min = 0, max = 0;
    float first = 0, last = 0;
};

std::vector<Column> columns(const RecordingData &data, int channel, double fromMs, double toMs,
                            int width);

} // namespace Decimation
