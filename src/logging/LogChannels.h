#pragma once

#include "live/Channels.h"
#include "LogFormat.h"

#include <QString>

#include <array>

struct LiveValues;

// The nine channels that the logger records, charts and sums up: which channel each one is,
// how a value is scaled onto the chart (RPM in hundreds, the injector time in tenths of a
// millisecond, the air/fuel ratio five times over), and how its legend and its statistics line
// show it. Units are the channels' units as the data log writes them.
namespace LogChannels {

inline constexpr int count = 9;

struct Channel
{
    Channels::Id id;
    int chartMultiply; // chart value = value × chartMultiply / chartDivide
    int chartDivide;
    const char *legend;
    const char16_t *legendMask; // nullptr: the caller's mask, and no unit (the air/fuel ratio)
    const char *statisticsLabel;
    const char16_t *statisticsMask;
    int statisticsTabs;
};

const std::array<Channel, count> &all();
// The record field that holds a channel.
LogFormat::Field fieldOf(int channel);

// A value in the channel's unit onto the chart, and back.
double toChart(int channel, double value);
double fromChart(int channel, double chartValue);
// The chart value of a channel from the live values and from a record read back.
double chartValue(int channel, const LiveValues &values);
double chartValue(int channel, const LogFormat::Record &record);
// "RPM 02500", "TPS 45%", ... of a chart value; `afrMask` formats the air/fuel ratio.
QString legendText(int channel, double chartValue, const QString &afrMask);
// "RPM\tMax 06500\t\tMin 00800\t\tAvg 02440" and so on, from chart values.
QString statisticsLine(int channel, double maximum, double minimum, double average);

} // namespace LogChannels
