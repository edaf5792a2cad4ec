/*
 * Reduces a channel to one summary per pixel column for drawing. columnStarts finds the first
 * record of each column from left to right with a galloping search that begins at the previous
 * column's start, so each search covers only about the records one column spans. columns and trace
 * then get the extremes of all the stretches between those starts from the channel's RangeSummary
 * in one call. trace turns each column's extremes into rows. It also adds the straight segment
 * from the last record of one column to the first record of the next, so a steep line still fills
 * the columns it crosses.
 */
#include "Decimation.h"

#include <algorithm>
#include <cmath>

namespace Decimation {

namespace {

// The first record at or after `ms` (after it when `after`), searched forward from `from`
// in growing steps: neighbouring columns' records lie close together in memory.
qsizetype firstFrom(const std::vector<double> &timeMs, qsizetype from, double ms, bool after)
{
    // Record i still lies left of the target: strictly before `ms`, or also at `ms` when `after`
    // is set.
    const auto before = [&](qsizetype i) {
        return after ? timeMs[size_t(i)] <= ms : timeMs[size_t(i)] < ms;
    };
    const qsizetype size = qsizetype(timeMs.size());
    qsizetype low = from, step = 1;
    // The step doubles until it passes the target. Example: with from 10 and record 17 the first
    // not before, the checks are 10, 12 and 16, then 24 fails. That leaves low 17, and the binary
    // search runs over [17, 25).
    while (low + step <= size && before(low + step - 1)) {
        low += step;
        step *= 2;
    }
    qsizetype high = std::min(low + step, size);
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

std::vector<qsizetype> columnStarts(const RecordingData &data, double fromMs, double toMs,
                                    int width)
{
    std::vector<qsizetype> starts(size_t(std::max(width, 0)) + 1, 0);
    if (width <= 0)
        return starts;
    // Example: 0 to 1000 ms over 100 columns gives 10 ms per column, so column 3 starts at the
    // first record at or after 30 ms.
    const double step = (toMs - fromMs) / width;
    starts[0] = data.firstAtOrAfter(fromMs);
    for (int x = 1; x < width; ++x)
        starts[size_t(x)] = firstFrom(data.timeMs, starts[size_t(x) - 1], fromMs + step * x, false);
    // Searched with `after`, so the end lies past any record at exactly toMs.
    starts[size_t(width)] = firstFrom(data.timeMs, starts[size_t(width) - 1], toMs, true);
    return starts;
}

std::vector<Column> columns(const RecordingData &data, int channel, double fromMs, double toMs,
                            int width)
{
    std::vector<Column> out(size_t(std::max(width, 0)));
    // An unusable request still gets `width` columns, all without values.
    if (width <= 0 || toMs <= fromMs || channel < 0 || channel >= int(data.channels.size()))
        return out;
    const RecordingData::Channel &c = data.channels[size_t(channel)];
    const std::vector<RangeSummary::Extremes> extremes =
        c.summary.extremesBetween(columnStarts(data, fromMs, toMs, width));
    for (size_t x = 0; x < out.size(); ++x)
        if (extremes[x].any())
            out[x] = {true, extremes[x].min, extremes[x].max};
    return out;
}

std::vector<Span> trace(const RecordingData &data, int channel,
                        const std::vector<qsizetype> &starts, double fromMs, double toMs,
                        int height, float low, float high)
{
    const int width = int(starts.size()) - 1;
    std::vector<Span> spans(size_t(std::max(width, 0)));
    if (width <= 0 || toMs <= fromMs || height <= 0 || channel < 0 ||
        channel >= int(data.channels.size()))
        return spans;
    const RecordingData::Channel &c = data.channels[size_t(channel)];
    // A zero or inverted range falls back to 1 so the row arithmetic never divides by zero.
    const double range = high > low ? double(high) - low : 1.0;
    const double perMs = width / (toMs - fromMs);
    // Example: height 100, low 0 and high 10 put the value 5 at row 49.5.
    const auto rowOf = [&](double v) { return (high - v) / range * (height - 1); };
    const auto xOf = [&](qsizetype record) {
        return (data.timeMs[size_t(record)] - fromMs) * perMs;
    };
    const auto cover = [&](int x, double y0, double y1) {
        // Rows are clamped to -1..height, so a line leaving the view ends just outside the drawn
        // rows instead of at some far-off integer.
        const int top = int(std::lround(std::clamp(std::min(y0, y1), -1.0, double(height))));
        const int bottom = int(std::lround(std::clamp(std::max(y0, y1), -1.0, double(height))));
        Span &span = spans[size_t(x)];
        if (span.empty()) {
            span = {top, bottom};
        } else {
            span.top = std::min(span.top, top);
            span.bottom = std::max(span.bottom, bottom);
        }
    };
    // The straight line from record a to record b, in the columns it crosses (each column
    // already holds its own records).
    const auto join = [&](qsizetype a, qsizetype b) {
        const float va = c.values[size_t(a)], vb = c.values[size_t(b)];
        if (std::isnan(va) || std::isnan(vb) || data.pauses.any(a, b))
            return;
        const double xa = xOf(a), xb = xOf(b), ya = rowOf(va), yb = rowOf(vb);
        // Two records at the same time span no horizontal distance, so no line is drawn between
        // them.
        if (xb <= xa)
            return;
        const auto yAt = [&](double x) { return ya + (yb - ya) * (x - xa) / (xb - xa); };
        // Clamped as doubles: a record far outside the view lies beyond any int.
        const int first = int(std::clamp(std::floor(xa), 0.0, double(width)));
        // Example: xa 2.3 and xb 5.7 cover columns 2 to 5. In each column the line runs from where
        // it enters to where it leaves, and the ends are clipped to the view.
        const int last = int(std::clamp(std::floor(xb), -1.0, double(width - 1)));
        for (int x = first; x <= last; ++x)
            cover(x, yAt(std::max(xa, double(x))), yAt(std::min(xb, double(x) + 1)));
    };

    const std::vector<RangeSummary::Extremes> extremes = c.summary.extremesBetween(starts);
    // This is -1 when the view starts at record 0, and then no line is drawn in from the left.
    qsizetype previous = starts[0] - 1; // the last record left of the current column
    for (int x = 0; x < width; ++x) {
        const qsizetype from = starts[size_t(x)], to = starts[size_t(x) + 1];
        if (to <= from)
            continue;
        if (extremes[size_t(x)].any())
            cover(x, rowOf(extremes[size_t(x)].max), rowOf(extremes[size_t(x)].min));
        // Joins the last record before this column to the column's first record. Columns in
        // between without records are filled by this line.
        if (previous >= 0)
            join(previous, from);
        previous = to - 1;
    }
    // Runs the line on to the first record right of the view, if one exists.
    if (previous >= 0 && starts[size_t(width)] < data.size())
        join(previous, starts[size_t(width)]);
    return spans;
}

} // namespace Decimation
