/*
 * Draws a StripChartModel directly from the model on every paint: background, grid, scale labels,
 * the upper and lower dashed lines, each visible channel as a polyline or as bars, markers, the
 * cursor and thirteen legend slots. Samples are numbered from 1 along the x axis. The span widens
 * to the sample count once the data overruns it, so plotArea, shownSamples and sampleAt must agree
 * with the xOf mapping inside paintEvent. Pressing or dragging the mouse turns an x position into
 * a sample and moves the model's cursor, and the model's changed signal schedules the next
 * repaint.
 */
#include "StripChart.h"

#include "live/StripChartModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Unpacks a 0xRRGGBB value and ignores the top byte, so 0x336699 gives red 0x33, green 0x66 and
// blue 0x99.
QColor colourOf(uint rgb)
{
    return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

// Holds one line or bar colour per model channel, indexed by channel number; its size comes from
// StripChartModel::channelCount, so the two stay the same length.
const QColor channelColours[StripChartModel::channelCount] = {
    QColor(255, 255, 0),   QColor(0, 255, 255),   QColor(255, 128, 0),   QColor(0, 255, 0),
    QColor(255, 0, 255),   QColor(255, 255, 255), QColor(255, 150, 150), QColor(150, 150, 255),
    QColor(180, 255, 120), QColor(200, 200, 200)};
} // namespace

StripChart::StripChart(StripChartModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    // qOverload selects the argument-free update(). Qt merges repeated update calls into one
    // paint, so a burst of model changes costs a single repaint.
    connect(&model, &StripChartModel::changed, this, qOverload<>(&QWidget::update));
    // With tracking off, move events arrive only while a button is held.
    setMouseTracking(false);
}

QRectF StripChart::plotArea() const
{
    // The left margin is 48 px for the scale labels drawn in x 0–44, the top margin 22 px for the
    // title row, and about 28 px is left below for the tick legends and slot 11. Each side is at
    // least 10 px, so a tiny widget still maps samples.
    return QRectF(48, 22, qMax(10, width() - 60), qMax(10, height() - 50));
}

int StripChart::shownSamples() const
{
    // Once there are more samples than the span, the trace is compressed across all of them rather
    // than cut off.
    return qMax(m_model.span(), m_model.sampleCount());
}

int StripChart::sampleAt(double x) const
{
    const QRectF area = plotArea();
    const int n = shownSamples();
    // This uses the same step as xOf in paintEvent, so a click lands on the sample drawn there.
    const double step = n > 1 ? area.width() / (n - 1) : area.width();
    const double offset = m_model.orientation() == StripChartModel::Orientation::RightToLeft
                              ? area.right() - x
                              : x - area.left();
    // This inverts xOf. With a 420 px area and 100 samples the step is 420/99 ≈ 4.24, so a click
    // 42.4 px in gives lround(10)+1 = sample 11. Clamping to 1..n sends clicks in the margins to
    // the first or last sample.
    return qBound(1, int(std::lround(offset / step)) + 1, n);
}

void StripChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colourOf(m_model.background()));
    const QRectF area = plotArea();
    p.fillRect(area, QColor(0, 0, 0, 110));

    const double top = m_model.scaleTop();
    const double bottom = m_model.scaleBottom();
    // A flat scale would divide by zero; using 1 puts every value on the bottom edge instead.
    const double range = top != bottom ? top - bottom : 1.0;
    const auto yOf = [&](double v) {
        // Values outside the scale are pinned to its edge. With top 100, bottom 0 and a 200 px
        // area, the value 25 lands 50 px above the bottom.
        return area.bottom() - (qBound(bottom, v, top) - bottom) / range * area.height();
    };
    const int n = shownSamples();
    const double step = n > 1 ? area.width() / (n - 1) : area.width();
    // RightToLeft puts sample 1 at the right edge and later samples to its left.
    const bool mirrored = m_model.orientation() == StripChartModel::Orientation::RightToLeft;
    const auto xOf = [&](int sample) {
        const double offset = (sample - 1) * step;
        return mirrored ? area.right() - offset : area.left() + offset;
    };

    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(colourOf(m_model.gridColour()));
    for (int i = 0; i <= 4; ++i) {
        const double y = area.top() + area.height() * i / 4;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    const QColor text = colourOf(m_model.textColour());
    p.setPen(text);
    // The scale labels are right-aligned in the 44 px left of the plot, centred on the top and
    // bottom grid lines, with four significant digits.
    p.drawText(QRectF(0, area.top() - 7, 44, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(top, 'g', 4));
    p.drawText(QRectF(0, area.bottom() - 7, 44, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(bottom, 'g', 4));

    // Upper and lower lines.
    p.setPen(QPen(QColor(255, 80, 80), 1, Qt::DashLine));
    p.drawLine(QPointF(area.left(), yOf(m_model.upperLine())),
               QPointF(area.right(), yOf(m_model.upperLine())));
    p.setPen(QPen(QColor(255, 220, 0), 1, Qt::DashLine));
    p.drawLine(QPointF(area.left(), yOf(m_model.lowerLine())),
               QPointF(area.right(), yOf(m_model.lowerLine())));

    // Channels, the first on top.
    for (int c = StripChartModel::channelCount - 1; c >= 0; --c) {
        const auto &samples = m_model.samples(c);
        if (!m_model.channelVisible(c) || samples.isEmpty())
            continue;
        if (m_model.displayMode() == StripChartModel::DisplayMode::Bars) {
            // Bars grow from zero, or from the nearer scale edge when zero lies outside the scale.
            // Each bar is 70% of the step wide, and at least 2 px.
            const double zero = yOf(qBound(bottom, 0.0, top));
            const double half = qMax(1.0, step * 0.35);
            for (int i = 0; i < samples.size(); ++i) {
                const double x = xOf(i + 1);
                p.fillRect(QRectF(QPointF(x - half, yOf(samples[i])), QPointF(x + half, zero)),
                           channelColours[c]);
            }
            continue;
        }
        QPolygonF line(samples.size());
        for (int i = 0; i < samples.size(); ++i)
            line[i] = QPointF(xOf(i + 1), yOf(samples[i]));
        // Each channel draws with its own line width from the model.
        p.setPen(QPen(channelColours[c], m_model.lineWidth(c)));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
    }
    const QColor markerColour = colourOf(m_model.markerColour());
    p.setPen(QPen(markerColour, 1.5));
    p.setBrush(markerColour);
    // Markers use the same 1-based sample and level mapping as the channels, so they sit on the
    // trace.
    for (const auto &marker : m_model.markers()) {
        const QPointF at(xOf(marker.sample), yOf(marker.level));
        switch (m_model.markerStyle()) {
        case StripChartModel::MarkerStyle::Dot:
            p.drawEllipse(at, 3, 3);
            break;
        case StripChartModel::MarkerStyle::Square:
            p.drawRect(QRectF(at - QPointF(3, 3), QSizeF(6, 6)));
            break;
        case StripChartModel::MarkerStyle::Cross:
            p.drawLine(at - QPointF(4, 4), at + QPointF(4, 4));
            // This is the cross's second diagonal, from (x+4, y−4) to (x−4, y+4).
            p.drawLine(at - QPointF(-4, 4), at + QPointF(-4, 4));
            break;
        }
    }

    // A cursor below 1 means none is set.
    if (m_model.cursor() >= 1) {
        p.setPen(QPen(QColor(0, 255, 0), 1.5));
        const double x = xOf(m_model.cursor());
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }

    // Legends: ticks under the axis, title, extra legends, axis name and unit.
    p.setPen(text);
    // Legend slots 0–7 are centred at eighths of the width, from 1/8 to the right edge. Slot 8 is
    // the bold title, 9 and 10 share the top right, 11 sits under the ticks and 12 in the top-left
    // corner.
    for (int i = 0; i < 8; ++i) {
        const double x = area.left() + area.width() * (i + 1) / 8.0;
        p.drawText(QRectF(x - 30, area.bottom() + 2, 60, 14), Qt::AlignCenter, m_model.legend(i));
    }
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(area.left(), 2, area.width() / 2, 16), Qt::AlignLeft | Qt::AlignVCenter,
               m_model.legend(8));
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRectF(area.center().x(), 2, area.width() / 2, 16),
               Qt::AlignRight | Qt::AlignVCenter,
               (m_model.legend(9) + u' ' + m_model.legend(10)).trimmed());
    p.drawText(QRectF(2, area.bottom() + 16, 200, 14), Qt::AlignLeft, m_model.legend(11));
    p.drawText(QRectF(2, 2, 46, 16), Qt::AlignLeft | Qt::AlignVCenter, m_model.legend(12));
}

void StripChart::mousePressEvent(QMouseEvent *event)
{
    // The cursor moves on the press itself, so a click without a drag still places it.
    m_model.setMouseDown(true);
    m_model.moveCursorTo(sampleAt(event->position().x()));
}

void StripChart::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only while the model records the button as down.
    if (m_model.mouseDown())
        m_model.moveCursorTo(sampleAt(event->position().x()));
}

void StripChart::mouseReleaseEvent(QMouseEvent *)
{
    m_model.setMouseDown(false);
}
