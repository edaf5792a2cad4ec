/*
 * Turns a recording's times and channel values into the viewer's texts. Times are ms since the
 * start; sinceStart and clockAt format them, and where, between, summary and range show record
 * numbers instead where the log counts its records. valueAt and overlayAt give NaN for any channel
 * or record out of range, and valueText shows NaN as an empty text, so missing values reach empty
 * cells without checks at each use. Records are counted from zero inside and shown from one.
 */
#include "RecordingMeasures.h"

#include "common/NumberFormat.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace RecordingMeasures {

namespace {

double valueAt(const RecordingData &data, int channel, qsizetype record)
{
    // Out of range gives NaN, which valueText turns into an empty cell.
    if (channel < 0 || channel >= int(data.channels.size()) || record < 0 || record >= data.size())
        return std::nan("");
    return data.channels[size_t(channel)].values[size_t(record)];
}

// The overlay's value of the first recording's channel at the first recording's record.
double overlayAt(const RecordingData &data, const RecordingOverlay &overlay, int channel,
                 qsizetype record)
{
    // The overlay's record at the same time on the first recording's axis; recordAt gives -1
    // outside the overlay and channel gives -1 for an unmatched channel, and both end as NaN
    // through valueAt.
    if (!overlay.active() || record < 0 || record >= data.size())
        return std::nan("");
    return valueAt(*overlay.data(), overlay.channel(channel),
                   overlay.recordAt(data.timeMs[size_t(record)]));
}

QString records(qsizetype count)
{
    // The C locale groups the digits ("1,004 records"); one record takes the singular.
    return QLocale::c().toString(count) +
           (count == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

} // namespace

QString sinceStart(double ms, bool millis)
{
    // A negative time is the sign before its magnitude: -1500 gives "-0:00:01.500".
    if (ms < 0)
        return u'-' + sinceStart(-ms, millis);
    // With millis the ms are cut so the shown time never runs ahead (1999.6 gives "0:00:01.999");
    // without, they are rounded to the ms and then cut to whole seconds (1999.6 gives 2000,
    // "0:00:02").
    const qint64 whole = std::llround(std::floor(millis ? ms : ms + 0.5));
    const qint64 s = whole / 1000;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(s / 3600)
                       .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(s % 60, 2, 10, QLatin1Char('0'));
    if (millis)
        text += QStringLiteral(".%1").arg(whole % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QString clockAt(const QDateTime &start, double ms, bool millis)
{
    if (!start.isValid())
        return QString();
    // addMSecs keeps the start's offset, so the time of day is the one where it was recorded.
    return start.addMSecs(std::llround(ms))
        .toString(millis ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

QString where(const RecordingData &data, qsizetype record)
{
    if (record < 0 || record >= data.size())
        return QString();
    const QString number = QStringLiteral("record %1").arg(record + 1);
    // A counted log has no time to show, only its record.
    if (data.timeInRecords)
        return number;
    const double ms = data.timeMs[size_t(record)];
    const QString clock = clockAt(data.start, ms);
    // The time of day is added only when the start is known.
    return sinceStart(ms) + (clock.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(clock)) +
           QStringLiteral(", ") + number;
}

QString between(const RecordingData &data, qsizetype a, qsizetype b)
{
    if (a < 0 || b < 0 || a >= data.size() || b >= data.size())
        return QString();
    // Both ends count and the order does not matter: from record 5 to record 2 is 4 records.
    const qsizetype count = std::abs(b - a) + 1;
    if (data.timeInRecords)
        return records(count);
    const double ms = std::abs(data.timeMs[size_t(b)] - data.timeMs[size_t(a)]);
    // Under a minute the span is seconds to the ms; longer, it reads as h:mm:ss.mmm through
    // sinceStart.
    const QString time =
        ms < 60000 ? QString::number(ms / 1000, 'f', 3) + QStringLiteral(" s") : sinceStart(ms);
    return time + QStringLiteral(", ") + records(count);
}

QString summary(const RecordingData &data)
{
    // The length is the last record's time less the first's, in whole seconds; an empty recording
    // shows 0:00:00.
    QString text =
        QStringLiteral("%1: %2 records, %3")
            .arg(QDir::toNativeSeparators(data.path))
            .arg(data.size())
            .arg(sinceStart(data.size() > 0 ? data.timeMs.back() - data.timeMs.front() : 0, false));
    // The start is shown only for a timed log, with a note when it was taken from the file's name.
    if (data.start.isValid() && !data.timeInRecords)
        text += QStringLiteral(", started %1%2")
                    .arg(data.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         data.startFromName ? QStringLiteral(" (by the file's name)") : QString());
    if (data.skippedLines > 0)
        text += QStringLiteral(". Left out %1 damaged %2: %3.")
                    .arg(data.skippedLines)
                    .arg(data.skippedLines == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
                         data.skipReasons.join(QStringLiteral("; ")));
    if (data.timeInRecords)
        text += QStringLiteral(". The log does not say how far apart its records are: the "
                               "axis counts records");
    return text;
}

QString range(const RecordingData &data, qsizetype from, qsizetype to)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, data.size() - 1);
    // After clamping, from past to gives a negative span, which counts as no records.
    const qsizetype count = std::max<qsizetype>(to - from + 1, 0);
    if (count == 0)
        return QStringLiteral("no records");
    if (data.timeInRecords)
        return QStringLiteral("records %1 to %2 (%3 records)").arg(from + 1).arg(to + 1).arg(count);
    return QStringLiteral("%1 to %2 (records %3 to %4, %5 records)")
        .arg(sinceStart(data.timeMs[size_t(from)], false),
             sinceStart(data.timeMs[size_t(to)], false))
        .arg(from + 1)
        .arg(to + 1)
        .arg(count);
}

QString valueText(double value)
{
    // Rounded to three decimals, then through a float to its shortest text: 3.14159 gives 3.142
    // and "3.142".
    return std::isnan(value) ? QString()
                             : shortestFloatText(float(std::round(value * 1000) / 1000));
}

QStringList headers(bool secondCursor)
{
    const QString over = secondCursor ? QStringLiteral(" between") : QString();
    return {QStringLiteral("Channel"),           QStringLiteral("Unit"),
            QStringLiteral("At cursor"),         QStringLiteral("Min") + over,
            QStringLiteral("Max") + over,        QStringLiteral("Mean") + over,
            QStringLiteral("At 2nd cursor"),     QStringLiteral("2nd \u2212 cursor"),
            QStringLiteral("Overlay at cursor"), QStringLiteral("Overlay 2nd \u2212 cursor")};
}

QStringList row(const RecordingData &data, const RecordingOverlay &overlay, int channel,
                qsizetype cursor, qsizetype second, qsizetype from, qsizetype to)
{
    const RecordingData::Channel &c = data.channels[size_t(channel)];
    // With both cursors the statistics cover the records between them, both included (to is
    // exclusive, hence the plus one); otherwise the visible [from, to) the caller passed.
    if (second >= 0 && cursor >= 0) {
        from = std::min(cursor, second);
        to = std::max(cursor, second) + 1;
    }
    const RangeSummary::Stats stats = c.summary.over(from, to);
    // When the stretch holds no value, Min, Max and Mean stay empty.
    const auto stat = [&stats](double v) { return stats.any() ? valueText(v) : QString(); };
    const double atCursor = valueAt(data, channel, cursor);
    const double atSecond = valueAt(data, channel, second);
    const double overlayCursor = overlayAt(data, overlay, channel, cursor);
    const double overlaySecond = overlayAt(data, overlay, channel, second);
    QStringList cells(ColumnCount);
    cells[Name] = c.name;
    cells[Unit] = c.unit;
    cells[AtCursor] = valueText(atCursor);
    cells[Min] = stat(stats.min);
    cells[Max] = stat(stats.max);
    cells[Mean] = stat(stats.mean());
    cells[AtSecond] = valueText(atSecond);
    // NaN at either cursor makes the difference NaN, so the cell stays empty.
    cells[Difference] = valueText(atSecond - atCursor);
    cells[OverlayAtCursor] = valueText(overlayCursor);
    cells[OverlayDifference] = valueText(overlaySecond - overlayCursor);
    return cells;
}

QStringList readout(const RecordingData &data, const RecordingOverlay &overlay,
                    const std::vector<int> &channels, qsizetype record)
{
    QStringList lines;
    // Channels out of range are skipped; a missing value shows as an en dash without its unit, and
    // the overlay's value is added only when it has one.
    for (const int channel : channels) {
        if (channel < 0 || channel >= int(data.channels.size()))
            continue;
        const RecordingData::Channel &c = data.channels[size_t(channel)];
        QString line = c.name + QStringLiteral(": ");
        const QString value = valueText(valueAt(data, channel, record));
        line += value.isEmpty() ? QStringLiteral("\u2013") : value;
        if (!value.isEmpty() && !c.unit.isEmpty())
            line += u' ' + c.unit;
        const QString other = valueText(overlayAt(data, overlay, channel, record));
        if (!other.isEmpty())
            line += QStringLiteral(" (overlay %1)").arg(other);
        lines << line;
    }
    return lines;
}

} // namespace RecordingMeasures
