/*
 * Holds the table of the nine logged channels and the functions that read it. Values are scaled
 * onto the chart and back with each row's multiplier and divisor. A chart value can come from live
 * values or from a log record. Legends and statistics lines are formatted from chart values. Each
 * function takes a channel index into the table, which must be 0 to 8.
 */
#include "LogChannels.h"

#include "common/NumberFormat.h"

#include <cmath>

namespace LogChannels {

namespace {

using Id = Channels::Id;

// clang-format off
const std::array<Channel, count> channels = {{
    {Id::Rpm,      1, 100, "RPM ",  u"##000", "RPM",   u"##000", 2},
    {Id::Load,     1, 1,   "Load ", u"00",    "LOAD",  u"00",    2},
    {Id::Tps,      1, 1,   "TPS ",  u"00",    "TPS ",  u"00",    2},
    {Id::Timing,   1, 1,   "IGN ",  u"00",    "IGN ",  u"00",    2},
    {Id::Injector, 10, 1,  "",      u"#0.00", "INJmS", u"#0.00", 1},
    {Id::Water,    1, 1,   "Wat ",  u"#00",   "Wat ",  u"#00",   2},
    {Id::Air,      1, 1,   "Air ",  u"#00",   "Air ",  u"#00",   2},
    {Id::Battery,  1, 1,   "Batt ", u"00.00", "Batt ", u"#0.00", 1},
    {Id::Afr,      5, 1,   "AFR ",  nullptr,  "AFR ",  u"#0.0",  1},
}};
// clang-format on

} // namespace

const std::array<Channel, count> &all()
{
    return channels;
}

LogFormat::Field fieldOf(int channel)
{
    return LogFormat::fieldOf(channels[channel].id);
}

double toChart(int channel, double value)
{
    const Channel &c = channels[channel];
    // The value is multiplied first, then divided. An injector time of 1.25 ms becomes 12.5, RPM
    // 2500 becomes 25, and an AFR of 14.7 becomes 73.5.
    return value * c.chartMultiply / c.chartDivide;
}

double fromChart(int channel, double chartValue)
{
    const Channel &c = channels[channel];
    // This is the exact inverse of toChart, so legends and statistics show the channel's own unit
    // again.
    return chartValue * c.chartDivide / c.chartMultiply;
}

double chartValue(int channel, const LiveValues &values)
{
    // The chart draws a field without a number at 0, as the data log's text reads it back.
    const double value = Channels::liveValue(channels[channel].id, values);
    return toChart(channel, std::isnan(value) ? 0 : value);
}

double chartValue(int channel, const LogFormat::Record &record)
{
    return toChart(channel, record.number(fieldOf(channel)));
}

QString legendText(int channel, double chartValue, const QString &afrMask)
{
    const Channel &c = channels[channel];
    const double value = fromChart(channel, chartValue);
    // Only the air/fuel row has no legend mask; it takes the caller's mask and gets no unit
    // appended.
    if (!c.legendMask)
        return QLatin1String(c.legend) + formatMask(value, afrMask);
    return QLatin1String(c.legend) + formatMask(value, c.legendMask) + Channels::fileUnit(c.id);
}

QString statisticsLine(int channel, double maximum, double minimum, double average)
{
    const Channel &c = channels[channel];
    // Each row sets whether one or two tabs separate Max, Min and Avg.
    const QString separator(c.statisticsTabs, u'\t');
    const QString unit = Channels::fileUnit(c.id);
    const auto value = [&](double v) {
        return formatMask(fromChart(channel, v), c.statisticsMask) + unit;
    };
    return QLatin1String(c.statisticsLabel) + u'\t' + QStringLiteral("Max ") + value(maximum) +
           separator + QStringLiteral("Min ") + value(minimum) + separator +
           QStringLiteral("Avg ") + value(average);
}

} // namespace LogChannels
