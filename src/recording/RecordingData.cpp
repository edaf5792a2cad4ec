#include "RecordingData.h"

#include "common/NumberFormat.h"
#include "live/Channels.h"
#include "logging/LogRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a word column changes, and its first record when it starts with a word.
void findChanges(const std::vector<quint16> &ids, const QStringList &words, RecordBits &changes)
{
    changes.reset(qsizetype(ids.size()));
    if (ids.empty())
        return;
    const QString first = words.value(ids[0]).trimmed();
    if (!first.isEmpty() && first != u".")
        changes.set(0);
    for (size_t i = 1; i < ids.size(); ++i)
        if (ids[i] != ids[i - 1])
            changes.set(qsizetype(i));
}

} // namespace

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

qsizetype RecordingData::nearest(double ms) const
{
    if (timeMs.empty())
        return -1;
    const qsizetype after = std::min(firstAtOrAfter(ms), size() - 1);
    const qsizetype before = lastAtOrBefore(ms);
    if (before < 0 || ms - timeMs[size_t(before)] > timeMs[size_t(after)] - ms)
        return after;
    // The first of the records that share the time before.
    return firstAtOrAfter(timeMs[size_t(before)]);
}

const RecordingData::Setup *RecordingData::setupAt(qsizetype record) const
{
    const auto after = std::upper_bound(setups.begin(), setups.end(), record,
                                        [](qsizetype r, const Setup &s) { return r < s.record; });
    return after == setups.begin() ? nullptr : &*(after - 1);
}

std::vector<RecordingData::Marker> RecordingData::markersIn(qsizetype from, qsizetype to,
                                                            qsizetype limit) const
{
    std::vector<Marker> out;
    qsizetype s = statusChanges.next(from, to), e = errorChanges.next(from, to);
    while (qsizetype(out.size()) < limit && (s >= 0 || e >= 0)) {
        if (s >= 0 && (e < 0 || s <= e)) {
            out.push_back({s, false});
            s = statusChanges.next(s + 1, to);
        } else {
            out.push_back({e, true});
            e = errorChanges.next(e + 1, to);
        }
    }
    return out;
}

QString RecordingData::markerText(const Marker &marker) const
{
    const std::vector<quint16> &ids = marker.error ? errors : status;
    const QString label = marker.error ? QStringLiteral("Errors") : QStringLiteral("Status");
    const QString word = marker.record >= 0 && marker.record < qsizetype(ids.size())
                             ? words.value(ids[size_t(marker.record)]).trimmed()
                             : QString();
    return word.isEmpty() || word == u"." ? label + QStringLiteral(" cleared")
                                          : label + QStringLiteral(": ") + word;
}

void RecordingData::finish()
{
    for (Channel &channel : channels)
        channel.summary = RangeSummary(channel.values);
    findPauses();
    findChanges(status, words, statusChanges);
    findChanges(errors, words, errorChanges);
}

void RecordingData::findPauses()
{
    const qsizetype n = size();
    pauses.reset(n);
    usualStepMs = 0;
    if (n < 2)
        return;
    // The usual step: the median step, or where that is 0 (a clock in whole ms on a fast
    // line: most records share their time with the one before) the median of stretches of
    // sixteen steps, which move on; each from a few thousand spread over the recording.
    const qsizetype span = std::min<qsizetype>(16, n - 1);
    const qsizetype stride = std::max<qsizetype>(n / 4096, 1);
    std::vector<double> steps, stretches;
    for (qsizetype i = 0; i + span < n; i += stride) {
        steps.push_back(timeMs[size_t(i + 1)] - timeMs[size_t(i)]);
        stretches.push_back((timeMs[size_t(i + span)] - timeMs[size_t(i)]) / double(span));
    }
    const auto median = [](std::vector<double> &values) {
        std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2),
                         values.end());
        return values[values.size() / 2];
    };
    const double single = median(steps), stretch = median(stretches);
    usualStepMs = single > 0 ? std::min(single, stretch) : stretch;
    if (!(usualStepMs > 0))
        return;
    // A step ten times the usual one is a pause, unless the records after it catch up: half
    // of the screens it would have held came within a quarter of its length, so they were
    // held back (the terminal was busy), not missing.
    for (qsizetype a = 0; a + 1 < n; ++a) {
        const double step = timeMs[size_t(a + 1)] - timeMs[size_t(a)];
        if (step <= 10 * usualStepMs)
            continue;
        const double held = std::ceil(step / usualStepMs / 2);
        const qsizetype b = a + 1;
        if (held < double(n - b) &&
            timeMs[size_t(b + qsizetype(held))] - timeMs[size_t(b)] < step / 4)
            continue;
        pauses.set(a);
    }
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
