#include "RecordingChartAxes.h"

#include "RecordingChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace RecordingChartAxes {

namespace {

// A step 1, 2 or 5 times a power of ten, at least `rough`.
double niceStep(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (power * m >= rough)
            return power * m;
    return power * 10;
}

QString timeText(double ms, double step)
{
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

} // namespace

void drawTimeAxis(QPainter &painter, const RecordingChart &chart, const QRect &axis)
{
    const RecordingData *data = chart.data();
    painter.fillRect(axis, QColor(235, 235, 235));
    painter.setPen(Qt::black);
    // A log without its timing counts records (each `unit` ms apart in the time column).
    const bool records = data && data->timeInRecords;
    const double unit = records && data->size() > 1 ? data->timeMs[1] - data->timeMs[0] : 1;
    painter.drawText(QRect(0, axis.top() + 4, axis.left() - 4, axis.height() - 4),
                     Qt::AlignRight | Qt::AlignTop,
                     records ? QStringLiteral("record") : QStringLiteral("time"));
    // Ticks 1, 2 or 5 times a power of ten apart, about 100 pixels; whole records.
    const double rough =
        (chart.toMs() - chart.fromMs()) / unit / std::max(1.0, axis.width() / 100.0);
    const double step = records ? std::max(1.0, niceStep(rough)) : niceStep(rough);
    // Record n stands at (n - 1) units.
    const double offset = records ? 1 : 0;
    for (double n = std::ceil((chart.fromMs() / unit + offset) / step) * step;
         (n - offset) * unit <= chart.toMs(); n += step) {
        const double t = (n - offset) * unit;
        const int x = int(std::lround(chart.xOf(t)));
        painter.drawLine(x, axis.top(), x, axis.top() + 4);
        // Labels stay whole at the ends of the axis.
        const int left = std::clamp(x - 60, axis.left(), axis.right() - 120);
        painter.drawText(QRect(left, axis.top() + 4, 120, axis.height() - 4),
                         (left == x - 60  ? Qt::AlignHCenter
                          : left > x - 60 ? Qt::AlignLeft
                                          : Qt::AlignRight) |
                             Qt::AlignTop,
                         records ? QString::number(qint64(std::llround(n))) : timeText(t, step));
    }
}

void drawValueAxis(QPainter &painter, const RecordingChart &chart, const QRect &plot)
{
    const RecordingData &data = *chart.data();
    const int channel = chart.scaleChannel();
    if (!chart.shown(channel))
        return;
    const QColor ink = RecordingChart::colour(channel);
    const auto [low, high] = chart.valueRange(channel);
    const QFontMetrics metrics(chart.font());
    // Ticks about 40 pixels apart.
    const double step = niceStep((double(high) - low) / std::max(1.0, (plot.height() - 8) / 40.0));
    if (!(step > 0) || !std::isfinite(step))
        return; // a range too narrow for a float to tell its ends apart has no ticks
    const int decimals = std::max(0, int(-std::floor(std::log10(step))));
    painter.setPen(ink);
    painter.drawLine(plot.left() - 1, plot.top(), plot.left() - 1, plot.bottom());
    for (double v = std::ceil(low / step) * step; v <= high + step * 1e-6; v += step) {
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

void drawMarkers(QPainter &painter, const RecordingChart &chart, const QRect &plot)
{
    const RecordingData &data = *chart.data();
    const auto &markers = data.markers;
    const qsizetype from = data.firstAtOrAfter(chart.fromMs());
    const qsizetype to = data.lastAtOrBefore(chart.toMs());
    auto it =
        std::lower_bound(markers.begin(), markers.end(), from,
                         [](const RecordingData::Marker &m, qsizetype r) { return m.record < r; });
    int lastX = -1000, lastLabelX = -1000;
    QFontMetrics metrics(chart.font());
    for (; it != markers.end() && it->record <= to; ++it) {
        const int x = int(std::lround(chart.xOf(data.timeMs[size_t(it->record)])));
        if (x == lastX)
            continue; // one marker a pixel column
        lastX = x;
        const QColor colour = it->error ? QColor(220, 0, 0) : QColor(230, 140, 0);
        painter.setPen(QPen(colour, 0, Qt::DashLine));
        painter.drawLine(x, plot.top(), x, plot.bottom());
        if (x - lastLabelX > metrics.horizontalAdvance(it->text) + 6) {
            painter.setPen(colour);
            painter.drawText(x + 3,
                             plot.top() + metrics.ascent() + 2 + (it->error ? metrics.height() : 0),
                             it->text);
            lastLabelX = x;
        }
    }
}

} // namespace RecordingChartAxes
