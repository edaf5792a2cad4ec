/*
 * Draws the shown channels of a recording against time and turns the mouse, the wheel and the keys
 * into view, cursor and overlay changes. The view is a time window from m_from to m_to that
 * setView keeps inside the recording; each change re-fits the value ranges through followView and
 * emits viewChanged. Painting splits the window into pixel columns once and hands the same column
 * starts to the markers and the traces image. A plain click asks for the cursor through
 * cursorRequested and leaves the move to whoever answers, while Shift sets the second cursor at
 * once and Ctrl aligns the overlay.
 */
#include "RecordingChart.h"

#include "recording/Decimation.h"
#include "RecordingChartAxes.h"
#include "RecordingTraces.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The narrowest view, and the span given to a recording whose records all share one time.
constexpr double shortestSpanMs = 20;
// How near the mouse must be to a channel's line to pick its value scale.
constexpr int pickPixels = 6;

} // namespace

RecordingChart::RecordingChart(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(320, 200);
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The twelve colours repeat: channel 13 gets the same colour as channel 1, and a negative channel
// gets the first.
QColor RecordingChart::colour(int channel)
{
    static const QColor colours[] = {
        QColor(220, 30, 30),  QColor(30, 90, 220), QColor(20, 150, 60), QColor(200, 120, 0),
        QColor(140, 50, 180), QColor(0, 150, 160), QColor(170, 90, 40), QColor(90, 90, 90),
        QColor(230, 0, 140),  QColor(110, 140, 0), QColor(60, 60, 160), QColor(160, 160, 0),
    };
    return colours[std::max(channel, 0) % int(std::size(colours))];
}

void RecordingChart::setData(std::shared_ptr<const RecordingData> data)
{
    m_data = std::move(data);
    m_overlay = RecordingOverlay();
    const size_t channels = m_data ? m_data->channels.size() : 0;
    m_ranges = ChannelRanges();
    if (m_data)
        m_ranges.reset(*m_data);
    // The first four channels with values show at first.
    m_shown.assign(channels, false);
    // Channels without any value are passed over, so up to four channels with values are shown.
    for (size_t c = 0, shown = 0; c < channels && shown < 4; ++c)
        if (m_ranges.hasValues(int(c))) {
            m_shown[c] = true;
            ++shown;
        }
    // The first shown channel gets the value scale; with none shown find returns the end, giving
    // channels, which becomes -1.
    m_axisChannel = int(std::find(m_shown.begin(), m_shown.end(), true) - m_shown.begin());
    if (m_axisChannel >= int(channels))
        m_axisChannel = -1;
    m_hovered = -1;
    m_hoverRecord = -1;
    m_cursor = m_second = -1;
    // fitAll also re-fits the value ranges and emits viewChanged.
    fitAll();
}

// With no data or a null overlay the overlay becomes inactive.
void RecordingChart::setOverlay(std::shared_ptr<const RecordingData> overlay)
{
    m_overlay =
        m_data && overlay ? RecordingOverlay(*m_data, std::move(overlay)) : RecordingOverlay();
    followView();
    update();
    emit overlayMoved();
}

// Shifts the overlay so that its given record falls at the cursor's time; it needs an active
// overlay and a cursor.
void RecordingChart::alignOverlay(qsizetype record)
{
    if (!m_overlay.active() || m_cursor < 0)
        return;
    m_overlay.align(record, cursorMs());
    followView();
    update();
    emit overlayMoved();
}

void RecordingChart::setAxisChannel(int channel)
{
    m_axisChannel = channel;
    update();
}

// The scale shown is the hovered channel's, else the chosen channel's if shown, else the first
// shown channel's, else none (-1).
int RecordingChart::scaleChannel() const
{
    if (m_hovered >= 0)
        return m_hovered;
    if (shown(m_axisChannel))
        return m_axisChannel;
    // The chosen channel hidden, or none chosen: the first one shown keeps a scale up.
    const auto first = std::find(m_shown.begin(), m_shown.end(), true);
    return first == m_shown.end() ? -1 : int(first - m_shown.begin());
}

void RecordingChart::setWholeRange(bool whole)
{
    m_whole = whole;
    followView();
    update();
}

void RecordingChart::setClockTime(bool clock)
{
    m_clock = clock;
    update();
}

std::pair<float, float> RecordingChart::valueRange(int channel) const
{
    return m_ranges.range(channel);
}

// The value ranges follow the view only when there are records.
void RecordingChart::followView()
{
    if (m_data && m_data->size() > 0)
        m_ranges.follow(*m_data, m_overlay, m_from, m_to, m_whole);
}

void RecordingChart::setShown(int channel, bool shown)
{
    if (channel < 0 || channel >= int(m_shown.size()))
        return;
    m_shown[size_t(channel)] = shown;
    update();
}

bool RecordingChart::shown(int channel) const
{
    return channel >= 0 && channel < int(m_shown.size()) && m_shown[size_t(channel)];
}

std::vector<int> RecordingChart::shownChannels() const
{
    std::vector<int> channels;
    for (int c = 0; c < int(m_shown.size()); ++c)
        if (m_shown[size_t(c)])
            channels.push_back(c);
    return channels;
}

// The recording's length in ms, at least shortestSpanMs, and 1000 with no records.
double RecordingChart::spanMs() const
{
    if (!m_data || m_data->size() == 0)
        return 1000;
    return std::max(m_data->timeMs.back() - m_data->timeMs.front(), shortestSpanMs);
}

// Sets the view, keeping its width between shortestSpanMs and the recording's span and its whole
// window inside the recording.
void RecordingChart::setView(double fromMs, double toMs)
{
    if (!m_data || m_data->size() == 0) {
        m_from = 0;
        m_to = 1000;
    } else if (std::isfinite(fromMs) && std::isfinite(toMs)) {
        const double start = m_data->timeMs.front();
        const double width = std::clamp(toMs - fromMs, shortestSpanMs, spanMs());
        // A recording from 0 to 10000 ms asked for 9500 to 10500 gets width 1000 and m_from
        // clamp(9500, 0, 9000) = 9000, so the view is 9000 to 10000.
        m_from = std::clamp(fromMs, start, start + spanMs() - width);
        m_to = m_from + width;
    }
    // A non-finite request keeps the old view but still re-fits, repaints and emits viewChanged.
    followView();
    update();
    emit viewChanged();
}

void RecordingChart::fitAll()
{
    const double start = m_data && m_data->size() > 0 ? m_data->timeMs.front() : 0;
    setView(start, start + spanMs());
}

// Keeps aroundMs at the same fraction of the width: a view of 0 to 1000 ms zoomed by 0.5 around
// 250 ms has fraction 0.25, width 500, and becomes 125 to 625 ms.
void RecordingChart::zoom(double factor, double aroundMs)
{
    const double fraction = (aroundMs - m_from) / (m_to - m_from);
    const double width = (m_to - m_from) * factor;
    setView(aroundMs - fraction * width, aroundMs - fraction * width + width);
}

void RecordingChart::pan(double fraction)
{
    // The shift is a fraction of the view's width, so 0.1 moves it a tenth of what is visible.
    const double shift = (m_to - m_from) * fraction;
    setView(m_from + shift, m_to + shift);
}

double RecordingChart::cursorMs() const
{
    // -1 when there is no cursor.
    return m_data && m_cursor >= 0 && m_cursor < m_data->size() ? m_data->timeMs[size_t(m_cursor)]
                                                                : -1;
}

void RecordingChart::setCursorRecord(qsizetype record)
{
    // A record past the end means no cursor; cursorMoved is emitted only when the cursor changes.
    if (!m_data || record >= m_data->size())
        record = -1;
    if (record == m_cursor)
        return;
    m_cursor = record;
    update();
    emit cursorMoved(record);
}

void RecordingChart::setSecondCursor(qsizetype record)
{
    if (!m_data || record >= m_data->size())
        record = -1;
    if (record == m_second)
        return;
    m_second = record;
    update();
    emit secondCursorMoved(record);
}

QRect RecordingChart::plotRect() const
{
    // The plot leaves valueAxisWidth on the left for the value scale and axisHeight at the bottom
    // for the time axis.
    return rect().adjusted(valueAxisWidth, 1, -1, -axisHeight);
}

double RecordingChart::xOf(double ms) const
{
    const QRect plot = plotRect();
    return plot.left() + (ms - m_from) / (m_to - m_from) * plot.width();
}

double RecordingChart::msAt(double x) const
{
    const QRect plot = plotRect();
    // The inverse of xOf; the width is kept at least 1 so a collapsed plot gives no division by
    // zero.
    return m_from + (x - plot.left()) / std::max(plot.width(), 1) * (m_to - m_from);
}

// Paints the background, the time axis, the markers, the value axis, the traces and the cursors,
// in that order.
void RecordingChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect plot = plotRect();
    painter.fillRect(rect(), palette().window());
    painter.fillRect(plot, Qt::white);
    painter.setPen(QColor(200, 200, 200));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    RecordingChartAxes::drawTimeAxis(
        painter, *this, QRect(plot.left(), plot.bottom() + 1, plot.width(), axisHeight - 1));
    if (!m_data || m_data->size() == 0 || plot.width() <= 0 || plot.height() <= 0) {
        painter.setPen(Qt::darkGray);
        painter.drawText(plot, Qt::AlignCenter, tr("Open a recording or a data log."));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize size = plot.size() * ratio;
    // The traces image is sized in device pixels and reallocated only when that size changes.
    if (m_traces.size() != size) {
        m_traces = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_traces.setDevicePixelRatio(ratio);
    }
    // The first record of each pixel column, for the traces and the markers alike.
    const std::vector<qsizetype> starts =
        Decimation::columnStarts(*m_data, m_from, m_to, size.width());
    RecordingChartAxes::drawMarkers(painter, *this, plot, starts);
    RecordingChartAxes::drawValueAxis(painter, *this, plot);
    // The clip is set after the axes, so the traces, the cursors and the zoom band stay inside the
    // plot.
    painter.setClipRect(plot);
    RecordingTraces::draw(m_traces, *this, starts);
    painter.drawImage(plot.topLeft(), m_traces);
    RecordingChartAxes::drawCursors(painter, *this, plot);
    if (m_drag == Drag::Zoom) {
        const QRect band =
            QRect(QPoint(m_pressAt.x(), plot.top()), QPoint(m_dragAt.x(), plot.bottom()))
                .normalized();
        painter.fillRect(band, QColor(60, 120, 220, 50));
    }
}

// Maps a value to y with a 4-pixel margin at top and bottom: a plot from 0 with height 208 puts
// the range's low at 204 and its high at 4; a flat range divides by 1.
double RecordingChart::yOf(int channel, float value, const QRect &plot) const
{
    const auto [low, high] = valueRange(channel);
    const double range = high > low ? double(high) - low : 1.0;
    const double top = plot.top() + 4, height = plot.height() - 8;
    return top + height - (double(value) - low) / range * height;
}

// Finds the shown channel whose drawn line passes nearest the point, within pickPixels, or -1.
int RecordingChart::channelAt(QPoint at) const
{
    const QRect plot = plotRect();
    if (!m_data || m_data->size() == 0 || !plot.contains(at))
        return -1;
    // The records drawn in the columns around the point, and the lines to their neighbours.
    const qsizetype from =
        std::max<qsizetype>(m_data->lastAtOrBefore(msAt(at.x() - pickPixels)), 0);
    const qsizetype to =
        std::min(m_data->firstAtOrAfter(msAt(at.x() + pickPixels)) + 1, m_data->size());
    int nearest = -1;
    // Starting at pickPixels + 1 lets only channels within pickPixels of the point be picked.
    double best = pickPixels + 1;
    for (const int c : shownChannels()) {
        const RangeSummary::Stats stats = m_data->channels[size_t(c)].summary.over(from, to);
        if (!stats.any())
            continue;
        const double top = yOf(c, stats.max, plot), bottom = yOf(c, stats.min, plot);
        // The distance is zero inside the band between the minimum and maximum of the nearby
        // records, else the gap to the nearer edge.
        const double distance = at.y() < top ? top - at.y() : at.y() > bottom ? at.y() - bottom : 0;
        if (distance < best) {
            best = distance;
            nearest = c;
        }
    }
    return nearest;
}

// Acts on a click at x: Ctrl aligns the overlay, Shift sets the second cursor, a plain click asks
// for the cursor.
void RecordingChart::clicked(double x, Qt::KeyboardModifiers modifiers)
{
    if (!m_data || m_data->size() == 0)
        return;
    const double ms = msAt(x);
    if (modifiers & Qt::ControlModifier) {
        // The overlay's moment under the mouse goes to the cursor.
        if (m_overlay.active())
            alignOverlay(m_overlay.data()->nearest(ms - m_overlay.shiftMs()));
        return;
    }
    const qsizetype record = m_data->nearest(ms);
    if (modifiers & Qt::ShiftModifier)
        setSecondCursor(record);
    else
        emit cursorRequested(record);
}

void RecordingChart::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = m_dragAt = event->position().toPoint();
    m_pressFrom = m_from;
    m_pressTo = m_to;
    // A left press on the time axis below the plot is a click at once, with no drag.
    if (event->button() == Qt::LeftButton && m_pressAt.y() > plotRect().bottom()) {
        clicked(m_pressAt.x(), event->modifiers());
        return;
    }
    // Left drags a zoom band; right or middle drags the view.
    m_drag = event->button() == Qt::LeftButton ? Drag::Zoom
             : (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)
                 ? Drag::Pan
                 : Drag::None;
}

void RecordingChart::mouseMoveEvent(QMouseEvent *event)
{
    m_dragAt = event->position().toPoint();
    if (m_drag == Drag::Pan) {
        // The shift is measured from the view at the press, so a drag does not build up on each
        // move.
        const double perPixel = (m_pressTo - m_pressFrom) / std::max(plotRect().width(), 1);
        const double shift = (m_pressAt.x() - m_dragAt.x()) * perPixel;
        setView(m_pressFrom + shift, m_pressTo + shift);
    } else if (m_drag == Drag::Zoom) {
        update();
    } else if (const int hovered = channelAt(m_dragAt); hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    hoverAt(m_dragAt);
}

// Emits hovered with the record nearest the point inside the plot, or -1 outside it, only when it
// changes.
void RecordingChart::hoverAt(QPoint at)
{
    const QRect plot = plotRect();
    const qsizetype record = m_data && at.x() >= plot.left() && at.x() <= plot.right() &&
                                     at.y() >= plot.top() && at.y() <= plot.bottom()
                                 ? m_data->nearest(msAt(at.x()))
                                 : -1;
    if (record == m_hoverRecord)
        return;
    m_hoverRecord = record;
    emit hovered(record);
}

void RecordingChart::leaveEvent(QEvent *)
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
    // A point outside the plot clears the hovered record.
    hoverAt(QPoint(-1, -1));
}

void RecordingChart::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPoint at = event->position().toPoint();
    if (drag != Drag::Zoom)
        return;
    // A drag wider than 4 pixels zooms to the band; a shorter one counts as a click.
    if (std::abs(at.x() - m_pressAt.x()) > 4) {
        const double a = msAt(m_pressAt.x()), b = msAt(at.x());
        setView(std::min(a, b), std::max(a, b));
    } else {
        clicked(at.x(), event->modifiers());
        update();
    }
}

void RecordingChart::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units and zooms by 0.8 around the mouse; two notches up give 0.64,
    // and notches down zoom out.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        zoom(std::pow(0.8, notches), msAt(event->position().x()));
    event->accept();
}

void RecordingChart::keyPressEvent(QKeyEvent *event)
{
    const double middle = (m_from + m_to) / 2;
    const double cursor = cursorMs();
    // A cursor off-screen counts as none for zooming and stepping.
    const bool cursorInView = m_cursor >= 0 && cursor >= m_from && cursor <= m_to;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int sign = event->key() == Qt::Key_Left ? -1 : 1;
        if (event->modifiers() & Qt::ControlModifier) {
            pan(0.1 * sign);
            break;
        }
        if (event->modifiers() & Qt::AltModifier) {
            // The overlay one of its records the other way, so its next one is at the cursor.
            if (m_overlay.active() && m_cursor >= 0)
                alignOverlay(std::max<qsizetype>(m_overlay.recordAt(cursor), 0) + sign);
            break;
        }
        // Without a cursor in view the steps start from the view's middle, so the view stays.
        if (!cursorInView && m_data)
            emit cursorRequested(m_data->nearest(middle));
        // Shift makes each step 10 records.
        emit stepRequested(sign * (event->modifiers() & Qt::ShiftModifier ? 10 : 1));
        break;
    }
    case Qt::Key_Escape:
        setSecondCursor(-1);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Zooms in twice around the cursor when it is visible, else around the view's middle.
        zoom(0.5, cursorInView ? cursor : middle);
        break;
    case Qt::Key_Minus:
        zoom(2, cursorInView ? cursor : middle);
        break;
    case Qt::Key_Home:
        fitAll();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
