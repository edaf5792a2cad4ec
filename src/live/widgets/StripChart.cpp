#include "StripChart.h"

#include "live/StripChartModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor channelColours[StripChartModel::channelCount] = {
    QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 128, 0), QColor(0, 255, 0),
    QColor(255, 0, 255), QColor(255, 255, 255), QColor(255, 150, 150), QColor(150, 150, 255),
    QColor(180, 255, 120), QColor(200, 200, 200)};
} // namespace

StripChart::StripChart(StripChartModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    connect(&model, &StripChartModel::changed, this, qOverload<>(&QWidget::update));
    setMouseTracking(false);
}

QRectF StripChart::plotArea() const
{
    return QRectF(48, 22, qMax(10, width() - 60), qMax(10, height() - 50));
}

int StripChart::shownSamples() const
{
    return qMax(m_model.span(), m_model.sampleCount());
}

int StripChart::sampleAt(double x) const
{
    const QRectF area = plotArea();
    const int n = shownSamples();
    const double step = n > 1 ? area.width() / (n - 1) : area.width();
    return qBound(1, int(std::lround((x - area.left()) / step)) + 1, n);
}

void StripChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const uint bg = m_model.background();
    p.fillRect(rect(), QColor((bg >> 16) & 255, (bg >> 8) & 255, bg & 255));
    const QRectF area = plotArea();
    p.fillRect(area, QColor(0, 0, 0, 110));

    const double top = m_model.scaleTop();
    const double bottom = m_model.scaleBottom();
    const double range = top != bottom ? top - bottom : 1.0;
    const auto yOf = [&](double v) {
        return area.bottom() - (qBound(bottom, v, top) - bottom) / range * area.height();
    };
    const int n = shownSamples();
    const double step = n > 1 ? area.width() / (n - 1) : area.width();
    const auto xOf = [&](int sample) { return area.left() + (sample - 1) * step; };

    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 60));
    for (int i = 0; i <= 4; ++i) {
        const double y = area.top() + area.height() * i / 4;
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    p.setPen(Qt::white);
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
        QPainterPath path;
        path.moveTo(xOf(1), yOf(samples[0]));
        for (int i = 1; i < samples.size(); ++i)
            path.lineTo(xOf(i + 1), yOf(samples[i]));
        p.setPen(QPen(channelColours[c], m_model.lineWidth(c)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(255, 255, 0));
    for (const auto &marker : m_model.markers())
        p.drawEllipse(QPointF(xOf(marker.sample), yOf(marker.level)), 3, 3);

    if (m_model.cursor() >= 1) {
        p.setPen(QPen(QColor(0, 255, 0), 1.5));
        const double x = xOf(m_model.cursor());
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }

    // Legends: ticks under the axis, title, extra legends, axis name and unit.
    p.setPen(Qt::white);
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
    m_model.setMouseDown(true);
    m_model.moveCursorTo(sampleAt(event->position().x()));
}

void StripChart::mouseMoveEvent(QMouseEvent *event)
{
    if (m_model.mouseDown())
        m_model.moveCursorTo(sampleAt(event->position().x()));
}

void StripChart::mouseReleaseEvent(QMouseEvent *)
{
    m_model.setMouseDown(false);
}
