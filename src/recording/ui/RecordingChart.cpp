#include "RecordingChart.h"

#include "recording/Decimation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double shortestSpanMs = 20;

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

RecordingChart::RecordingChart(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor RecordingChart::colour(int channel)
{
    static const QColor colours[] = {
        QColor(220, 30, 30),  QColor(30, 90, 220), QColor(20, 150, 60), QColor(200, 120, 0),
        QColor(140, 50, 180), QColor(0, 150, 160), QColor(170, 90, 40), QColor(90, 90, 90),
        QColor(230, 0, 140),  QColor(110, 140, 0), QColor(60, 60, 160), QColor(160, 160, 0),
    };
    return colours[channel % int(std::size(colours))];
}

void RecordingChart::setData(std::shared_ptr<const RecordingData> data)
{
    m_data = std::move(data);
    const size_t channels = m_data ? m_data->channels.size() : 0;
    m_shown.assign(channels, false);
    m_ranges.assign(channels, {0.f, 1.f});
    for (size_t c = 0; c < channels; ++c) {
        const RangeSummary::Stats all = m_data->channels[c].summary.over(0, m_data->size());
        // A channel that never changes runs across the middle.
        if (all.any())
            m_ranges[c] = all.max > all.min ? std::pair{all.min, all.max}
                                            : std::pair{all.min - 1, all.max + 1};
        // The first four channels with values show at first.
        m_shown[c] = all.any() && std::count(m_shown.begin(), m_shown.end(), true) < 4;
    }
    m_cursor = -1;
    fitAll();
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

double RecordingChart::spanMs() const
{
    if (!m_data || m_data->size() == 0)
        return 1000;
    return std::max(m_data->timeMs.back() - m_data->timeMs.front(), shortestSpanMs);
}

void RecordingChart::setView(double fromMs, double toMs)
{
    if (!m_data || m_data->size() == 0) {
        m_from = 0;
        m_to = 1000;
    } else {
        const double start = m_data->timeMs.front();
        const double width = std::clamp(toMs - fromMs, shortestSpanMs, spanMs());
        m_from = std::clamp(fromMs, start, start + spanMs() - width);
        m_to = m_from + width;
    }
    update();
    emit viewChanged();
}

void RecordingChart::fitAll()
{
    const double start = m_data && m_data->size() > 0 ? m_data->timeMs.front() : 0;
    setView(start, start + spanMs());
}

void RecordingChart::zoom(double factor, double aroundMs)
{
    const double fraction = (aroundMs - m_from) / (m_to - m_from);
    const double width = (m_to - m_from) * factor;
    setView(aroundMs - fraction * width, aroundMs - fraction * width + width);
}

void RecordingChart::pan(double fraction)
{
    const double shift = (m_to - m_from) * fraction;
    setView(m_from + shift, m_to + shift);
}

void RecordingChart::setCursor(double ms)
{
    if (ms == m_cursor)
        return;
    m_cursor = ms;
    update();
    emit cursorMoved(ms);
}

QRect RecordingChart::plotRect() const
{
    return rect().adjusted(1, 1, -1, -axisHeight);
}

double RecordingChart::xOf(double ms) const
{
    const QRect plot = plotRect();
    return plot.left() + (ms - m_from) / (m_to - m_from) * plot.width();
}

double RecordingChart::msAt(double x) const
{
    const QRect plot = plotRect();
    return m_from + (x - plot.left()) / std::max(plot.width(), 1) * (m_to - m_from);
}

void RecordingChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect plot = plotRect();
    painter.fillRect(rect(), palette().window());
    painter.fillRect(plot, Qt::white);
    painter.setPen(QColor(200, 200, 200));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    drawAxis(painter, QRect(plot.left(), plot.bottom() + 1, plot.width(), axisHeight - 1));
    if (!m_data || m_data->size() == 0) {
        painter.setPen(Qt::darkGray);
        painter.drawText(plot, Qt::AlignCenter, tr("Open a recording or a data log."));
        return;
    }
    drawMarkers(painter, plot);
    painter.setClipRect(plot);
    drawChannels(painter, plot);
    if (m_cursor >= m_from && m_cursor <= m_to) {
        painter.setPen(QPen(Qt::black, 0));
        const int x = int(std::lround(xOf(m_cursor)));
        painter.drawLine(x, plot.top(), x, plot.bottom());
    }
    if (m_drag == Drag::Zoom) {
        const QRect band =
            QRect(QPoint(m_pressAt.x(), plot.top()), QPoint(m_dragAt.x(), plot.bottom()))
                .normalized();
        painter.fillRect(band, QColor(60, 120, 220, 50));
    }
}

void RecordingChart::drawChannels(QPainter &painter, const QRect &plot)
{
    // Each column of a channel is one vertical stretch of pixels, written straight into an
    // image: the cost follows the plot's pixels, whatever the count of records or how much
    // the values jump from column to column.
    const qreal ratio = devicePixelRatioF();
    const QSize size = plot.size() * ratio;
    if (m_traces.size() != size) {
        m_traces = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_traces.setDevicePixelRatio(ratio);
    }
    m_traces.fill(Qt::transparent);
    const int margin = int(std::lround(4 * ratio));
    const int height = size.height() - 2 * margin;
    const std::vector<qsizetype> starts =
        Decimation::columnStarts(*m_data, m_from, m_to, size.width());
    for (int c = 0; c < int(m_shown.size()); ++c) {
        if (!m_shown[size_t(c)])
            continue;
        const auto [low, high] = m_ranges[size_t(c)];
        const std::vector<Decimation::Span> spans =
            Decimation::trace(*m_data, c, starts, m_from, m_to, height, low, high);
        const QRgb rgb = colour(c).rgba();
        uchar *const bits = m_traces.bits();
        const qsizetype line = m_traces.bytesPerLine();
        for (int x = 0; x < int(spans.size()); ++x) {
            const int top = std::max(spans[size_t(x)].top, 0) + margin;
            const int bottom = std::min(spans[size_t(x)].bottom, height - 1) + margin;
            for (int y = top; y <= bottom; ++y)
                reinterpret_cast<QRgb *>(bits + y * line)[x] = rgb;
        }
    }
    painter.drawImage(plot.topLeft(), m_traces);
}

void RecordingChart::drawMarkers(QPainter &painter, const QRect &plot) const
{
    const auto &markers = m_data->markers;
    const qsizetype from = m_data->firstAtOrAfter(m_from);
    const qsizetype to = m_data->lastAtOrBefore(m_to);
    auto it =
        std::lower_bound(markers.begin(), markers.end(), from,
                         [](const RecordingData::Marker &m, qsizetype r) { return m.record < r; });
    int lastX = -1000, lastLabelX = -1000;
    QFontMetrics metrics(font());
    for (; it != markers.end() && it->record <= to; ++it) {
        const int x = int(std::lround(xOf(m_data->timeMs[size_t(it->record)])));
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

void RecordingChart::drawAxis(QPainter &painter, const QRect &axis) const
{
    painter.fillRect(axis, QColor(235, 235, 235));
    painter.setPen(Qt::black);
    const double span = m_to - m_from;
    // Ticks 1, 2 or 5 times a power of ten apart, about 100 pixels.
    const double rough = span / std::max(1.0, axis.width() / 100.0);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (power * m >= rough) {
            step = power * m;
            break;
        }
    for (double t = std::ceil(m_from / step) * step; t <= m_to; t += step) {
        const int x = int(std::lround(xOf(t)));
        painter.drawLine(x, axis.top(), x, axis.top() + 4);
        // Labels stay whole at the ends of the axis.
        const int left = std::clamp(x - 60, axis.left(), axis.right() - 120);
        painter.drawText(QRect(left, axis.top() + 4, 120, axis.height() - 4),
                         (left == x - 60  ? Qt::AlignHCenter
                          : left > x - 60 ? Qt::AlignLeft
                                          : Qt::AlignRight) |
                             Qt::AlignTop,
                         timeText(t, step));
    }
}

void RecordingChart::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = m_dragAt = event->position().toPoint();
    m_pressFrom = m_from;
    m_pressTo = m_to;
    if (event->button() == Qt::LeftButton && m_pressAt.y() > plotRect().bottom()) {
        const double ms = msAt(m_pressAt.x());
        setCursor(ms);
        emit seekRequested(ms);
        return;
    }
    m_drag = event->button() == Qt::LeftButton ? Drag::Zoom
             : (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)
                 ? Drag::Pan
                 : Drag::None;
}

void RecordingChart::mouseMoveEvent(QMouseEvent *event)
{
    m_dragAt = event->position().toPoint();
    if (m_drag == Drag::Pan) {
        const double perPixel = (m_pressTo - m_pressFrom) / std::max(plotRect().width(), 1);
        const double shift = (m_pressAt.x() - m_dragAt.x()) * perPixel;
        setView(m_pressFrom + shift, m_pressTo + shift);
    } else if (m_drag == Drag::Zoom) {
        update();
    }
}

void RecordingChart::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPoint at = event->position().toPoint();
    if (drag != Drag::Zoom)
        return;
    if (std::abs(at.x() - m_pressAt.x()) > 4) {
        const double a = msAt(m_pressAt.x()), b = msAt(at.x());
        setView(std::min(a, b), std::max(a, b));
    } else {
        setCursor(msAt(at.x()));
        update();
    }
}

void RecordingChart::wheelEvent(QWheelEvent *event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        zoom(std::pow(0.8, notches), msAt(event->position().x()));
    event->accept();
}

void RecordingChart::keyPressEvent(QKeyEvent *event)
{
    const double middle = (m_from + m_to) / 2;
    switch (event->key()) {
    case Qt::Key_Left:
        pan(-0.1);
        break;
    case Qt::Key_Right:
        pan(0.1);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoom(0.5, m_cursor >= m_from && m_cursor <= m_to ? m_cursor : middle);
        break;
    case Qt::Key_Minus:
        zoom(2, m_cursor >= m_from && m_cursor <= m_to ? m_cursor : middle);
        break;
    case Qt::Key_Home:
        fitAll();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
