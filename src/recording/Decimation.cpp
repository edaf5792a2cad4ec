#include "Decimation.h"

namespace Decimation {

std::vector<Column> columns(const RecordingData &data, int channel, double fromMs, double toMs,
                            int width)
{
    std::vector<Column> out(size_t(std::max(width, 0)));
    if (width <= 0 || toMs <= fromMs || channel < 0 || channel >= int(data.channels.size()))
        return out;
    const RecordingData::Channel &c = data.channels[size_t(channel)];
    const double step = (toMs - fromMs) / width;
    qsizetype from = data.firstAtOrAfter(fromMs);
    for (int x = 0; x < width; ++x) {
        const qsizetype to = x + 1 == width ? data.firstAtOrAfter(toMs)
                                            : data.firstAtOrAfter(fromMs + step * (x + 1));
        if (to > from) {
            const RangeSummary::Stats stats = c.summary.over(from, to);
            if (stats.any()) {
                Column &column = out[size_t(x)];
                column.any = true;
                column.min = stats.min;
                column.max = stats.max;
            }
        }
        from = to;
    }
    return out;
}

} // namespace Decimation
