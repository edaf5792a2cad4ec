/*
 * Draws a row of rounded lamps on a dark ground, the first m_level lit and the rest in the same
 * colour darkened; the setters clamp the level and segment count so the lit count never exceeds
 * the lamps.
 */
#include "LedBar.h"

#include <QPainter>

LedBar::LedBar(int segments, QWidget *parent) : QWidget(parent), m_segments(qMax(1, segments))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Every pixel is painted: a new level repaints the bar alone, not the frame behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LedBar::setLevel(int level)
{
    // A level past either end is held there, so 25 on a 21-lamp bar lights all 21.
    level = qBound(0, level, m_segments);
    if (level == m_level)
        return;
    m_level = level;
    update();
}

void LedBar::setSegments(int segments)
{
    m_segments = qMax(1, segments);
    m_level = qMin(m_level, m_segments);
    update();
}

void LedBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(20, 20, 20));
    const double w = double(width()) / m_segments;
    for (int i = 0; i < m_segments; ++i) {
        // share runs from 0 to 1 over the lamps: with 21 lamps, lamp 12 (0.6) is the first yellow
        // and lamp 17 (0.85) the first red.
        const double share = double(i) / qMax(1, m_segments - 1);
        QColor on = share < 0.6    ? QColor(0, 220, 0)
                    : share < 0.85 ? QColor(255, 210, 0)
                                   : QColor(255, 40, 40);
        const QColor colour = i < m_level ? on : on.darker(500);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(i * w + 1, 2, w - 2, height() - 4), 2, 2);
    }
}
