#pragma once

#include "RecordingData.h"

#include <vector>

// A channel drawn across `width` pixel columns of the time span [fromMs, toMs]: for every
// column the minimum and maximum of the samples in it, so a single-sample spike is never lost
// when zoomed out. A column takes the records from its left edge up to its right edge; the
// last column also takes a record at exactly `toMs` (the last record when fitted to all).
namespace Decimation {

struct Column
{
    bool any = false;
    float min = 0, max = 0;
};

// The first record of each column, and after them where the last column ends (width + 1
// entries).
std::vector<qsizetype> columnStarts(const RecordingData &data, double fromMs, double toMs,
                                    int width);

std::vector<Column> columns(const RecordingData &data, int channel, double fromMs, double toMs,
                            int width);

// The rows a channel covers in one pixel column (row 0 at the top); empty when top > bottom.
struct Span
{
    int top = 1, bottom = 0;
    bool empty() const { return top > bottom; }
};

// A channel as drawn in `height` rows, `high` on row 0 and `low` on the last: in each column
// the rows from its minimum to its maximum, joined to the neighbouring records by straight
// lines. There is no line across a record without a value, nor across a pause in the
// recording (RecordingData::pauses), so both show as gaps at every zoom. `starts` is what
// columnStarts gave for [fromMs, toMs].
std::vector<Span> trace(const RecordingData &data, int channel,
                        const std::vector<qsizetype> &starts, double fromMs, double toMs,
                        int height, float low, float high);

} // namespace Decimation
