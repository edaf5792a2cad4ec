/*
 * Paints the parts of a recording chart around its traces (the time axis, one channel's value
 * scale, the status and error change markers, and the cursors) from the chart's public view:
 * fromMs and toMs, xOf, yOf, valueRange and scaleChannel. Tick steps come from niceStep (1, 2 or 5
 * times a power of ten) or timeStep (steps a clock counts in), and each tick loop stops after a
 * count taken from the pixel size of its axis. drawMarkers first sorts each device column of
 * `starts` by the kinds of change its records hold, then draws each change that stands alone as a
 * dashed line with its word, and each crowded one as part of a run in a band. drawValueAxis,
 * drawMarkers and drawCursors dereference chart.data() without a check, so the caller must have
 * data set.
 */
#include "RecordingChartAxes.h"

#include "recording/RecordingMeasures.h"
#include "RecordingChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace RecordingChartAxes {

namespace {

// A step 1, 2 or 5 times a power of ten, at least `rough` (a positive, finite number).
double niceStep(double rough)
{
    // Example: rough 37 gives log10 1.57, floor 1, power 10; 10 and 20 fall short and 50 is
    // returned. The power * 10 at the end covers rough above five times the power, such as 8,
    // which gives 10.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (power * m >= rough)
            return power * m;
    return power * 10;
}

// A time axis's step in ms, at least `rough`: as a clock counts (15 s, 30 s, 1 min, 2 h).
double timeStep(double rough)
{
    // The table is ascending, so the first step not below rough wins: rough 40000 gives 60000 (1
    // min). Beyond a day, whole days are scaled by niceStep, so rough 3 days gives 5 days.
    static constexpr double steps[] = {
        1,      2,      5,       10,      20,      50,       100,      200,      500,
        1000,   2000,   5000,    10000,   15000,   30000,    60000,    120000,   300000,
        600000, 900000, 1800000, 3600000, 7200000, 10800000, 21600000, 43200000, 86400000};
    for (const double step : steps)
        if (step >= rough)
            return step;
    return 86400000 * niceStep(rough / 86400000);
}

QString timeText(double ms, double step)
{
    // Whole seconds, floored. The minutes are padded to two digits only when hours show. Example:
    // 3725400 ms with step 100 gives 3725 s, then "02:05", then "1:02:05", then "1:02:05.400".
    // 65000 ms with step 1000 gives "1:05".
    const qint64 whole = qint64(std::floor(ms / 1000));
    QString text = QStringLiteral("%1:%2")
                       .arg(whole / 60 % 60, whole >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
                       .arg(whole % 60, 2, 10, QLatin1Char('0'));
    if (whole >= 3600)
        text.prepend(QString::number(whole / 3600) + u':');
    if (step < 1000)
        text += QStringLiteral(".%1").arg(qint64(std::fmod(ms, 1000)), 3, 10, QLatin1Char('0'));
    return text;
}

// A tick's label at x, centred on it, or against the end of the axis it would overrun.
void drawLabel(QPainter &painter, const QRect &axis, int x, const QString &text)
{
    // The label box is 120 pixels wide and clamped inside the axis. The std::max keeps the clamp's
    // bounds in order when the axis is narrower than the box. A box pushed right of centre by the
    // left end aligns its text left; a box pushed left by the right end aligns it right.
    constexpr int width = 120;
    const int left =
        std::clamp(x - width / 2, axis.left(), std::max(axis.left(), axis.right() - width));
    const Qt::Alignment along = left == x - width / 2  ? Qt::AlignHCenter
                                : left > x - width / 2 ? Qt::AlignLeft
                                                       : Qt::AlignRight;
    painter.drawText(QRect(left, axis.top() + 4, width, axis.height() - 4), along | Qt::AlignTop,
                     text);
}

} // namespace

void drawTimeAxis(QPainter &painter, const RecordingChart &chart, const QRect &axis)
{
    const RecordingData *data = chart.data();
    painter.fillRect(axis, QColor(235, 235, 235));
    painter.setPen(Qt::black);
    const bool records = data && data->timeInRecords;
    const bool clock = !records && chart.clockTime();
    // The axis's kind is written in the space left of the axis, right-aligned against it.
    painter.drawText(QRect(0, axis.top() + 4, axis.left() - 4, axis.height() - 4),
                     Qt::AlignRight | Qt::AlignTop,
                     records ? QStringLiteral("record")
                     : clock ? QStringLiteral("clock")
                             : QStringLiteral("time"));
    const double from = chart.fromMs(), to = chart.toMs();
    // Ticks about 100 pixels apart: whole records, clock-like steps of time.
    const double rough = (to - from) / std::max(1.0, axis.width() / 100.0);
    // This guard covers an empty or reversed view, NaN or infinite times, and an axis with no
    // width.
    if (!(rough > 0) || !std::isfinite(rough) || axis.width() <= 0)
        return;
    const double unit = RecordingData::countedStepMs;
    // Counted logs step in whole records, at least one, with the count rounded by niceStep.
    const double step = records ? std::max(1.0, niceStep(rough / unit)) * unit : timeStep(rough);
    // Ticks stand where the label is round: record n at (n - 1) units, the time of day on
    // the clock's round values.
    const double offset = records ? unit
                          : clock ? double(data->start.time().msecsSinceStartOfDay())
                                  : 0;
    // The first t at or after `from` with t + offset a multiple of the step. Example: from 1234
    // with step 1000 and offset 0 gives 2000.
    const double first = std::ceil((from + offset) / step) * step - offset;
    // At most one tick per 20 pixels plus two, so a step made tiny by rounding cannot run the loop
    // longer than the pixels allow.
    const int most = axis.width() / 20 + 2;
    for (int k = 0; k < most; ++k) {
        const double t = first + k * step;
        if (t > to)
            break;
        const int x = int(std::lround(chart.xOf(t)));
        painter.drawLine(x, axis.top(), x, axis.top() + 4);
        QString label;
        if (records)
            label = QString::number(std::llround(t / unit) + 1);
        else if (clock && step >= 86400000)
            label = data->start.addMSecs(std::llround(t)).toString(QStringLiteral("yyyy-MM-dd"));
        else if (clock)
            label = RecordingMeasures::clockAt(data->start, t, step < 1000);
        else
            label = timeText(t, step);
        drawLabel(painter, axis, x, label);
    }
}

void drawValueAxis(QPainter &painter, const RecordingChart &chart, const QRect &plot)
{
    const RecordingData &data = *chart.data();
    const int channel = chart.scaleChannel();
    // Nothing is drawn unless the scale channel is shown.
    if (!chart.shown(channel))
        return;
    const QColor ink = RecordingChart::colour(channel);
    const auto [low, high] = chart.valueRange(channel);
    const QFontMetrics metrics(chart.font());
    // Ticks about 40 pixels apart.
    const double rough = (double(high) - low) / std::max(1.0, (plot.height() - 8) / 40.0);
    if (!(rough > 0) || !std::isfinite(rough))
        return; // a range too narrow for a float to tell its ends apart has no ticks
    const double step = niceStep(rough);
    // Just enough decimals to tell the ticks apart: step 0.05 gives floor(-1.3) = -2, so 2
    // decimals; step 50 gives -1, which is clamped to 0.
    const int decimals = std::clamp(int(-std::floor(std::log10(step))), 0, 12);
    painter.setPen(ink);
    painter.drawLine(plot.left() - 1, plot.top(), plot.left() - 1, plot.bottom());
    const double first = std::ceil(low / step) * step;
    const int most = plot.height() / 10 + 2;
    for (int k = 0; k < most; ++k) {
        const double v = first + k * step;
        // A margin of a millionth of a step keeps a tick equal to `high` from being dropped by
        // rounding.
        if (v > high + step * 1e-6)
            break;
        const int y = int(std::lround(chart.yOf(channel, float(v), plot)));
        painter.drawLine(plot.left() - 5, y, plot.left() - 1, y);
        painter.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 7, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(std::abs(v) < step * 1e-6 ? 0.0 : v, 'f', decimals));
    }
    // The channel's name and unit in its colour, at the foot of the plot.
    const RecordingData::Channel &c = data.channels[size_t(channel)];
    const QString name = c.unit.isEmpty() ? c.name : QStringLiteral("%1 (%2)").arg(c.name, c.unit);
    painter.drawText(plot.adjusted(4, 0, 0, -3), Qt::AlignLeft | Qt::AlignBottom, name);
}

void drawMarkers(QPainter &painter, const RecordingChart &chart, const QRect &plot,
                 const std::vector<qsizetype> &starts)
{
    const RecordingData &data = *chart.data();
    // Each column covers starts[x] up to starts[x + 1], so there is one column fewer than starts.
    const int width = int(starts.size()) - 1;
    if (width <= 0 || plot.width() <= 0)
        return;
    // Dividing a column index by ratio gives its x in the plot's logical pixels.
    const double ratio = double(width) / plot.width(); // device columns a pixel
    // What changes in each column: bit 0 the status, bit 1 the errors.
    std::vector<quint8> kinds(size_t(width), 0);
    for (int x = 0; x < width; ++x) {
        const qsizetype from = starts[size_t(x)], to = starts[size_t(x) + 1];
        // A column with no records stays 0, a column without a change.
        if (to > from)
            kinds[size_t(x)] = quint8(int(data.statusChanges.any(from, to)) |
                                      int(data.errorChanges.any(from, to)) << 1);
    }
    const QColor colours[] = {QColor(230, 140, 0), QColor(220, 0, 0)};
    constexpr int band = 5; // rows a kind along the top where changes crowd
    // Neighbours within about 4 logical pixels, counted in device columns.
    const int near = std::max(1, int(std::lround(4 * ratio)));
    const auto crowded = [&](int x) {
        for (int n = std::max(0, x - near); n <= std::min(width - 1, x + near); ++n)
            if (n != x && kinds[size_t(n)] != 0)
                return true;
        return false;
    };
    // Crowded changes: a run of columns is one stretch of the band.
    int runStart[2] = {-1, -1};
    // Fills one kind's run from its first column up to, but not including, x, in that kind's row
    // of the band (status on top, errors below).
    const auto endRun = [&](int kind, int x) {
        if (runStart[kind] < 0)
            return;
        painter.fillRect(QRectF(plot.left() + runStart[kind] / ratio, plot.top() + kind * band,
                                (x - runStart[kind]) / ratio, band),
                         colours[kind]);
        runStart[kind] = -1;
    };
    const QFontMetrics metrics(chart.font());
    int lastLabelX = -1000;
    for (int x = 0; x < width; ++x) {
        // A changing column with another change nearby extends a run of each kind it holds. Any
        // other column closes that kind's run before a lone change is drawn.
        const bool dense = kinds[size_t(x)] != 0 && crowded(x);
        for (int kind = 0; kind < 2; ++kind) {
            const bool here = kinds[size_t(x)] >> kind & 1;
            if (here && dense) {
                if (runStart[kind] < 0)
                    runStart[kind] = x;
                continue;
            }
            endRun(kind, x);
            if (!here)
                continue;
            // A change alone: a dashed line across the plot, with its word where there is room.
            const int lx = int(std::lround(plot.left() + x / ratio));
            painter.setPen(QPen(colours[kind], 0, Qt::DashLine));
            painter.drawLine(lx, plot.top(), lx, plot.bottom());
            // markersIn is asked for 2 markers in the column's records; the first whose error flag
            // matches this kind gives the word.
            const std::vector<RecordingData::Marker> first =
                data.markersIn(starts[size_t(x)], starts[size_t(x) + 1], 2);
            const auto marker = std::find_if(first.begin(), first.end(), [kind](const auto &m) {
                return m.error == (kind == 1);
            });
            if (marker == first.end())
                continue;
            const QString text = data.markerText(*marker);
            // A word is drawn only when it clears the last drawn word by its width plus 6.
            // lastLabelX is shared by both kinds, which draw on separate rows.
            if (lx - lastLabelX > metrics.horizontalAdvance(text) + 6) {
                painter.setPen(colours[kind]);
                painter.drawText(
                    lx + 3, plot.top() + 2 * band + metrics.ascent() + 2 + kind * metrics.height(),
                    text);
                lastLabelX = lx;
            }
        }
    }
    // Closes the runs that reach the last column.
    endRun(0, width);
    endRun(1, width);
}

void drawCursors(QPainter &painter, const RecordingChart &chart, const QRect &plot)
{
    const RecordingData &data = *chart.data();
    const qsizetype cursor = chart.cursorRecord(), second = chart.secondCursor();
    const auto xAt = [&](qsizetype record) {
        // A cursor off the view is clamped one pixel beyond the plot, so the shading stops at the
        // plot's edge.
        return std::clamp(chart.xOf(data.timeMs[size_t(record)]), double(plot.left()) - 1,
                          double(plot.right()) + 1);
    };
    if (cursor >= 0 && second >= 0) {
        // The stretch between the two cursors, shaded.
        const double a = xAt(std::min(cursor, second)), b = xAt(std::max(cursor, second));
        painter.fillRect(QRectF(a, plot.top(), b - a, plot.height()), QColor(60, 120, 220, 28));
    }
    const auto line = [&](qsizetype record, const QPen &pen) {
        const double ms = record >= 0 ? data.timeMs[size_t(record)] : -1;
        // A cursor line is drawn only when its record's time lies in the view.
        if (record < 0 || ms < chart.fromMs() || ms > chart.toMs())
            return;
        painter.setPen(pen);
        const int x = int(std::lround(chart.xOf(ms)));
        painter.drawLine(x, plot.top(), x, plot.bottom());
    };
    // The second cursor is drawn first, so the main cursor lies over it where they meet.
    line(second, QPen(QColor(30, 90, 220), 0, Qt::DashDotLine));
    line(cursor, QPen(Qt::black, 0));
}

} // namespace RecordingChartAxes
