#pragma once

#include "RecordingData.h"

#include <vector>

// A channel drawn across `width` pixel columns of the time span [fromMs, toMs): for every
// column the minimum and maximum of the samples in it, so a single-sample spike is never lost
// when zoomed out.
namespace Decimation {

struct Column
{
    bool any = false;
    float min = 0, max = 0;
};

std::vector<Column> columns(const RecordingData &data, int channel, double fromMs, double toMs,
                            int width);

} // namespace Decimation
