/*
 * Paints a StripChartModel into a cached pixmap, copies it to the widget and draws the cursor over
 * the copy on each paint. Model signals reach refresh() through a FramePacer, and refresh asks for
 * a paint only when the content key, cursor, marker count or a channel's sample count differs from
 * what was last drawn. A content change, resize, pixel-ratio change or view shift renders the
 * whole cache again. Otherwise only the samples and markers added since the last paint are drawn
 * on top, continuing from the counts kept in m_drawnSamples and m_drawnMarkers. A press or a drag
 * moves the model's cursor to the sample under the pointer.
 */
#include "StripChart.h"

#include "live/StripChartModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
QColor colourOf(uint rgb)
{
    // Only the low 24 bits count: 0x606060 gives (96, 96, 96).
    return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

const QColor channelColours[StripChartModel::channelCount] = {
    QColor(255, 255, 0),   QColor(0, 255, 255),   QColor(255, 128, 0),   QColor(0, 255, 0),
    QColor(255, 0, 255),   QColor(255, 255, 255), QColor(255, 150, 150), QColor(150, 150, 255),
    QColor(180, 255, 120), QColor(200, 200, 200)};
} // namespace

// A channel outside the table gets an invalid QColor instead of an out-of-range read.
QColor StripChart::channelColour(int channel)
{
    return channel >= 0 && channel < StripChartModel::channelCount ? channelColours[channel]
                                                                   : QColor();
}

// Where samples and levels land on the widget.
struct StripChart::Geometry
{
    QRectF area;
    double top, bottom, range, step;
    bool mirrored;
    int first, last; // the samples in view, from 1

    // Values beyond the scale are pinned to its edge: with scale 0 to 100 over an area 200 high
    // from y 22, the value 80 lands at 222 - 160 = 62.
    double yOf(double v) const
    {
        return area.bottom() - (qBound(bottom, v, top) - bottom) / range * area.height();
    }
    // Sample `first` sits at the starting edge (the right one when mirrored) and each later sample
    // one step further in.
    double xOf(int sample) const
    {
        const double offset = (sample - first) * step;
        return mirrored ? area.right() - offset : area.left() + offset;
    }
};

StripChart::StripChart(StripChartModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_pacer([this] { refresh(); })
{
    // refresh and drawSamples index m_drawnSamples by channel, so it must hold one count per model
    // channel.
    static_assert(std::size(decltype(m_drawnSamples){}) == StripChartModel::channelCount);
    // Any change but new samples, markers or the cursor asks for a full render on the next paint.
    connect(&model, &StripChartModel::changed, this, [this] {
        m_renderAll = true;
        m_pacer.request();
    });
    connect(&model, &StripChartModel::samplesAdded, &m_pacer, &FramePacer::request);
    connect(&model, &StripChartModel::cursorChanged, &m_pacer, &FramePacer::request);
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(false);
    // The cached image covers every pixel: the frame behind is never painted for the chart.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF StripChart::plotArea() const
{
    // Leaves 48 px at the left for the scale numbers, 22 above for the title, 12 at the right and
    // 28 below for the tick legends, and never less than 10 px either way.
    return QRectF(48, 22, qMax(10, width() - 60), qMax(10, height() - 50));
}

int StripChart::shownSamples() const
{
    return m_model.viewRight() - m_model.viewLeft();
}

StripChart::Geometry StripChart::geometry() const
{
    Geometry g;
    g.area = plotArea();
    g.top = m_model.scaleTop();
    g.bottom = m_model.scaleBottom();
    // A flat scale uses a range of 1 so that yOf never divides by zero.
    g.range = g.top != g.bottom ? g.top - g.bottom : 1.0;
    const int n = shownSamples();
    // n samples span n - 1 steps: 16 shown samples over 300 px give a step of 20.
    g.step = n > 1 ? g.area.width() / (n - 1) : g.area.width();
    g.mirrored = m_model.orientation() == StripChartModel::Orientation::RightToLeft;
    g.first = m_model.viewLeft() + 1;
    g.last = m_model.viewRight();
    return g;
}

int StripChart::sampleAt(double x) const
{
    const Geometry g = geometry();
    // The offset from the starting edge is rounded to the nearest step and clamped to the view:
    // with first 1 and step 20, an offset of 31 px gives round(1.55) = 2, so sample 3.
    const double offset = g.mirrored ? g.area.right() - x : x - g.area.left();
    return qBound(g.first, int(std::lround(offset / g.step)) + g.first, g.last);
}

void StripChart::refresh()
{
    // A page redrawn with the values it already shows (the ECU resends its page with every
    // screen) needs no paint at all.
    if (m_renderAll && m_model.contentKey() == m_drawnKey)
        m_renderAll = false;
    // A full render, a moved cursor or a different marker count needs a paint; otherwise only a
    // channel whose count differs from the drawn one does, and with none the request is dropped.
    if (m_renderAll || m_model.cursor() != m_drawnCursor ||
        int(m_model.markers().size()) != m_drawnMarkers)
        return update();
    for (int c = 0; c < StripChartModel::channelCount; ++c)
        if (m_model.samples(c).size() != m_drawnSamples[c])
            return update();
}

void StripChart::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const bool resized = m_cache.size() != pixels || m_cache.devicePixelRatio() != ratio;
    // A resize forces the full render even when the content key is unchanged.
    if (m_renderAll && !resized && m_model.contentKey() == m_drawnKey)
        m_renderAll = false;
    // A new number of shown samples or a new view start moves every x position, so the cache is
    // drawn anew; otherwise new samples go on top of the old image.
    if (m_renderAll || resized || shownSamples() != m_drawnShown ||
        m_model.viewLeft() != m_drawnLeft) {
        m_cache = QPixmap(pixels);
        m_cache.setDevicePixelRatio(ratio);
        renderAll();
    } else {
        renderNewSamples();
    }

    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
    // Kept so that refresh can tell whether the cursor has moved since this paint.
    m_drawnCursor = m_model.cursor();
    if (m_model.cursor() >= 1) {
        const Geometry g = geometry();
        p.setPen(QPen(QColor(0, 255, 0), 1.5));
        // A cursor outside the view is drawn at the nearer edge.
        const double x = g.xOf(qBound(g.first, m_model.cursor(), g.last));
        p.drawLine(QPointF(x, g.area.top()), QPointF(x, g.area.bottom()));
    }
}

void StripChart::drawSamples(QPainter &p, const Geometry &g, const int from[], int fromMarker)
{
    // Channels, the first on top. A line starts at its last drawn sample so it joins on.
    // (`from` may be m_drawnSamples itself: it is rewritten only at the end.) Samples outside
    // the view are not drawn; more samples than pixels are drawn as each column's range.
    const int columns = qMax(1, int(g.area.width()));
    for (int c = StripChartModel::channelCount - 1; c >= 0; --c) {
        const auto &samples = m_model.samples(c);
        // begin is the first sample index (from 0) not yet drawn, but no earlier than the one just
        // before the view; end stops at the view's last sample.
        const int begin = qMax(from[c], g.first - 1);
        const int end = qMin(int(samples.size()), g.last);
        if (!m_model.channelVisible(c) || end <= begin)
            continue;
        if (m_model.displayMode() == StripChartModel::DisplayMode::Bars) {
            // Bars grow from level 0, or from the nearer scale edge when 0 is off the scale.
            const double zero = g.yOf(qBound(g.bottom, 0.0, g.top));
            // Each bar is 70% of a step wide and at least one pixel.
            const double half = qMax(0.5, g.step * 0.35);
            for (int i = begin; i < end; ++i) {
                const double x = g.xOf(i + 1);
                p.fillRect(QRectF(QPointF(x - half, g.yOf(samples[i])), QPointF(x + half, zero)),
                           channelColours[c]);
            }
            continue;
        }
        p.setPen(QPen(channelColours[c], m_model.lineWidth(c)));
        p.setBrush(Qt::NoBrush);
        // Starting one sample before the first new one joins the new segment to the last drawn
        // point, though never before the sample just left of the view.
        const int first = qMax(g.first - 1, begin - 1);
        // Only more than two samples per pixel column switch to strokes.
        if (end - first > 2 * columns) {
            // Decimated: a vertical stroke from the lowest to the highest value of every pixel
            // column (one-pixel lines: a wide pen on a path this jagged strokes slowly).
            QVector<QLineF> strokes;
            strokes.reserve(columns);
            const double perColumn = double(end - first) / columns;
            for (int col = 0; col < columns; ++col) {
                const int a = first + int(col * perColumn);
                // Each column also takes the first sample of the next so that adjacent strokes
                // meet: 1000 samples over 200 columns give perColumn 5, and column 3 covers
                // indices 15 to 20.
                const int b = qMin(end, first + int((col + 1) * perColumn) + 1);
                double low = samples[a], high = samples[a];
                for (int i = a + 1; i < b; ++i) {
                    low = qMin(low, samples[i]);
                    high = qMax(high, samples[i]);
                }
                const double x = g.xOf(a + 1);
                // The half pixel keeps a column whose values are all equal visible.
                strokes << QLineF(x, g.yOf(low), x, g.yOf(high) - 0.5);
            }
            p.save();
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(channelColours[c], 0));
            p.drawLines(strokes);
            p.restore();
            continue;
        }
        // One point per sample from `first`, so a single new sample still draws as a joined
        // segment.
        QPolygonF line(end - first);
        for (int i = first; i < end; ++i)
            line[i - first] = QPointF(g.xOf(i + 1), g.yOf(samples[i]));
        p.drawPolyline(line);
    }

    const auto &markers = m_model.markers();
    for (int i = fromMarker; i < markers.size(); ++i) {
        const auto &marker = markers[i];
        // Markers outside the view are skipped but still counted as drawn.
        if (marker.sample < g.first || marker.sample > g.last)
            continue;
        const QColor colour = colourOf(marker.colour);
        p.setPen(QPen(colour, 1.5));
        p.setBrush(colour);
        const QPointF at(g.xOf(marker.sample), g.yOf(marker.level));
        switch (marker.style) {
        case StripChartModel::MarkerStyle::Dot:
            p.drawEllipse(at, 3, 3);
            break;
        case StripChartModel::MarkerStyle::Square:
            p.drawRect(QRectF(at - QPointF(3, 3), QSizeF(6, 6)));
            break;
        case StripChartModel::MarkerStyle::Cross:
            p.drawLine(at - QPointF(4, 4), at + QPointF(4, 4));
            // The second stroke runs from upper right to lower left, crossing the first.
            p.drawLine(at - QPointF(-4, 4), at + QPointF(-4, 4));
            break;
        }
    }

    // Hidden channels and samples outside the view are counted too, so the next incremental paint
    // does not try them again.
    for (int c = 0; c < StripChartModel::channelCount; ++c)
        m_drawnSamples[c] = int(m_model.samples(c).size());
    m_drawnMarkers = int(markers.size());
}

void StripChart::renderNewSamples()
{
    // Nothing added means nothing to draw, and the cache stays as it is.
    bool any = int(m_model.markers().size()) > m_drawnMarkers;
    for (int c = 0; c < StripChartModel::channelCount && !any; ++c)
        any = m_model.samples(c).size() > m_drawnSamples[c];
    if (!any)
        return;
    QPainter p(&m_cache);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    drawSamples(p, geometry(), m_drawnSamples, m_drawnMarkers);
    // Taken after drawing, so a later changed signal with this same content needs no full render.
    m_drawnKey = m_model.contentKey();
}

void StripChart::renderAll()
{
    // The flag and the view are recorded first, so that paintEvent and refresh compare against
    // this render.
    m_renderAll = false;
    m_drawnShown = shownSamples();
    m_drawnLeft = m_model.viewLeft();
    m_drawnKey = m_model.contentKey();
    ++m_fullRenders;
    QPainter p(&m_cache);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colourOf(m_model.background()));
    const Geometry g = geometry();
    const QRectF area = g.area;
    // A translucent black wash darkens the plot area against the background.
    p.fillRect(area, QColor(0, 0, 0, 110));

    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(colourOf(m_model.gridColour()));
    // Five grid lines split the area into quarters.
    for (int i = 0; i <= 4; ++i) {
        const double y = area.top() + area.height() * i / 4;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    const QColor text = colourOf(m_model.textColour());
    p.setPen(text);
    p.drawText(QRectF(0, area.top() - 7, 44, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(g.top, 'g', 4));
    p.drawText(QRectF(0, area.bottom() - 7, 44, 14), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(g.bottom, 'g', 4));

    // Upper and lower lines.
    p.setPen(QPen(QColor(255, 80, 80), 1, Qt::DashLine));
    p.drawLine(QPointF(area.left(), g.yOf(m_model.upperLine())),
               QPointF(area.right(), g.yOf(m_model.upperLine())));
    p.setPen(QPen(QColor(255, 220, 0), 1, Qt::DashLine));
    p.drawLine(QPointF(area.left(), g.yOf(m_model.lowerLine())),
               QPointF(area.right(), g.yOf(m_model.lowerLine())));

    // All counts at zero: every channel is drawn from the start of the view, with every marker.
    const int none[StripChartModel::channelCount] = {};
    drawSamples(p, g, none, 0);

    // Legends: ticks under the axis, title, extra legends, axis name and unit.
    p.setPen(text);
    // Legends 0 to 7 sit under the area at eighths of its width, the first one eighth in and the
    // last at the right edge.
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
    // Legends 9 and 10 share the right half of the top line; trimmed() drops the joining space
    // when either is empty.
    p.drawText(QRectF(area.center().x(), 2, area.width() / 2, 16),
               Qt::AlignRight | Qt::AlignVCenter,
               (m_model.legend(9) + u' ' + m_model.legend(10)).trimmed());
    // The axis name goes under the tick legends at the left, and the unit in the top-left corner
    // above the top scale number.
    p.drawText(QRectF(2, area.bottom() + 16, 200, 14), Qt::AlignLeft, m_model.legend(11));
    p.drawText(QRectF(2, 2, 46, 16), Qt::AlignLeft | Qt::AlignVCenter, m_model.legend(12));
}

void StripChart::mousePressEvent(QMouseEvent *event)
{
    m_model.setMouseDown(true);
    // Any button sets the cursor to the sample under the pointer; moves then follow it until
    // release.
    m_model.moveCursorTo(sampleAt(event->position().x()));
}

void StripChart::mouseMoveEvent(QMouseEvent *event)
{
    if (m_model.mouseDown())
        m_model.moveCursorTo(sampleAt(event->position().x()));
}

void StripChart::mouseReleaseEvent(QMouseEvent *)
{
    // Ends the drag: later moves no longer move the cursor.
    m_model.setMouseDown(false);
}
