#include "RecordingData.h"

#include "common/NumberFormat.h"
#include "live/Channels.h"
#include "logging/LogRecord.h"

#include <algorithm>
#include <cmath>

int RecordingData::channelIndex(const QString &column) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].column == column)
            return int(i);
    return -1;
}

qsizetype RecordingData::firstAtOrAfter(double ms) const
{
    return std::lower_bound(timeMs.begin(), timeMs.end(), ms) - timeMs.begin();
}

qsizetype RecordingData::lastAtOrBefore(double ms) const
{
    return (std::upper_bound(timeMs.begin(), timeMs.end(), ms) - timeMs.begin()) - 1;
}

const RecordingData::Setup *RecordingData::setupAt(qsizetype record) const
{
    const auto after = std::upper_bound(setups.begin(), setups.end(), record,
                                        [](qsizetype r, const Setup &s) { return r < s.record; });
    return after == setups.begin() ? nullptr : &*(after - 1);
}

void RecordingData::finish()
{
    for (Channel &channel : channels)
        channel.summary = RangeSummary(channel.values);
    // The usual step is the median of a few thousand steps spread over the recording.
    std::vector<double> steps;
    const size_t stride = std::max<size_t>(timeMs.size() / 4096, 1);
    for (size_t i = 1; i < timeMs.size(); i += stride)
        steps.push_back(timeMs[i] - timeMs[i - 1]);
    pauseMs = std::numeric_limits<double>::infinity();
    if (!steps.empty()) {
        std::nth_element(steps.begin(), steps.begin() + qsizetype(steps.size() / 2), steps.end());
        if (steps[steps.size() / 2] > 0)
            pauseMs = 10 * steps[steps.size() / 2];
    }
    markers.clear();
    const auto follow = [this](const std::vector<quint16> &ids, const QString &label, bool error) {
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0 && ids[i] == ids[i - 1])
                continue;
            const QString word = words.value(ids[i]).trimmed();
            const bool blank = word.isEmpty() || word == u".";
            if (i == 0 && blank)
                continue;
            markers.push_back(
                {qsizetype(i),
                 blank ? label + QStringLiteral(" cleared") : label + QStringLiteral(": ") + word,
                 error});
        }
    };
    follow(status, QStringLiteral("Status"), false);
    follow(errors, QStringLiteral("Errors"), true);
    std::sort(markers.begin(), markers.end(),
              [](const Marker &a, const Marker &b) { return a.record < b.record; });
}

QStringList RecordingData::loggerFields(qsizetype record) const
{
    const auto word = [&](const std::vector<quint16> &ids) {
        return words.value(ids.empty() ? 0 : ids[size_t(record)]);
    };
    // The record's cells as the data log's CSV export holds them.
    QStringList values;
    for (const QString &column : LogFormat::csvColumns()) {
        if (column == QLatin1String(Channels::Column::loadUnit)) {
            values << word(loadUnit);
        } else if (column == QLatin1String(Channels::Column::status)) {
            values << word(status);
        } else if (column == QLatin1String(Channels::Column::errors)) {
            values << word(errors);
        } else {
            const int c = channelIndex(column);
            const float v = c >= 0 ? channels[size_t(c)].values[size_t(record)] : std::nanf("");
            values << (std::isnan(v) ? QString() : shortestFloatText(v));
        }
    }
    return LogFormat::fieldsOfCsvValues(values);
}
