#include "LogChannels.h"

#include "common/NumberFormat.h"
#include "common/TextNumber.h"
#include "live/LiveValues.h"

namespace LogChannels {

namespace {

using F = LogFormat::Field;

// clang-format off
const std::array<Channel, count> channels = {{
    {F::Rpm, 1, 100, [](const LiveValues &v) { return double(v.rpm); },
     "RPM ", u"##000", u"", "RPM", u"##000", u"", 2, "rpm"},
    {F::Load, 1, 1, [](const LiveValues &v) { return double(v.load); },
     "Load ", u"00", u"", "LOAD", u"00", u"", 2, "load"},
    {F::Tps, 1, 1, [](const LiveValues &v) { return double(v.tps); },
     "TPS ", u"00", u"%", "TPS ", u"00", u"%", 2, "tps_pct"},
    {F::Timing, 1, 1, [](const LiveValues &v) { return double(v.timing); },
     "IGN ", u"00", u"\u00B0", "IGN ", u"00", u"\u00B0", 2, "timing_deg"},
    {F::Output, 10, 1, [](const LiveValues &v) { return numberOfText(v.injText); },
     "", u"#0.00", u"mS", "INJmS", u"#0.00", u"mS", 1, "injector_ms"},
    {F::Water, 1, 1, [](const LiveValues &v) { return double(v.water); },
     "Wat ", u"#00", u"\u00B0c", "Wat ", u"#00", u"\u00B0c", 2, "water_c"},
    {F::Air, 1, 1, [](const LiveValues &v) { return double(v.air); },
     "Air ", u"#00", u"\u00B0c", "Air ", u"#00", u"\u00B0c", 2, "air_c"},
    {F::Battery, 1, 1, [](const LiveValues &v) { return numberOfText(v.batteryText); },
     "Batt ", u"00.00", u"v", "Batt ", u"#0.00", u"v", 1, "battery_v"},
    {F::Afr, 5, 1, [](const LiveValues &v) { return numberOfText(v.afrNumber); },
     "AFR ", nullptr, u"", "AFR ", u"#0.0", u"a/f", 1, "afr"},
}};
// clang-format on

} // namespace

const std::array<Channel, count> &all()
{
    return channels;
}

double toChart(int channel, double value)
{
    const Channel &c = channels[channel];
    return value * c.chartMultiply / c.chartDivide;
}

double fromChart(int channel, double chartValue)
{
    const Channel &c = channels[channel];
    return chartValue * c.chartDivide / c.chartMultiply;
}

double chartValue(int channel, const LiveValues &values)
{
    return toChart(channel, channels[channel].live(values));
}

double chartValue(int channel, const LogFormat::Record &record)
{
    return toChart(channel, record.number(channels[channel].field));
}

QString legendText(int channel, double chartValue, const QString &afrMask)
{
    const Channel &c = channels[channel];
    const QString value = c.legendMask ? formatMask(fromChart(channel, chartValue), c.legendMask)
                                       : formatMask(fromChart(channel, chartValue), afrMask);
    return QLatin1String(c.legend) + value + QString::fromUtf16(c.legendUnit);
}

QString statisticsLine(int channel, double maximum, double minimum, double average)
{
    const Channel &c = channels[channel];
    const QString separator(c.statisticsTabs, u'\t');
    const auto value = [&](double v) {
        return formatMask(fromChart(channel, v), c.statisticsMask) +
               QString::fromUtf16(c.statisticsUnit);
    };
    return QLatin1String(c.statisticsLabel) + u'\t' + QStringLiteral("Max ") + value(maximum) +
           separator + QStringLiteral("Min ") + value(minimum) + separator +
           QStringLiteral("Avg ") + value(average);
}

} // namespace LogChannels
