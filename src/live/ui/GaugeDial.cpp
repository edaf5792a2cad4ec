#include "GaugeDial.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// The scale runs clockwise over 270 degrees, from lower left to lower right.
constexpr double startAngle = 225.0;
constexpr double sweep = 270.0;
constexpr int liveCaptionMode = 2;
// The caption's room (face units): under the centre, below the lowest scale numbers, within
// the bottom opening of the scale and inside the rim.
const QRectF captionArea(-52, 51, 104, 24);
constexpr double captionPixels = 18;

// Everything is drawn on a 200 x 200 face centred on the widget.
void toFace(QPainter &p, QSizeF size)
{
    const double side = qMin(size.width(), size.height());
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.scale(side / 200.0, side / 200.0);
}
} // namespace

GaugeDial::GaugeDial(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The face pixmap covers every pixel (the corners in the window's colour), so a new value
    // repaints the dial alone and not the frame behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GaugeDial::faceChanged()
{
    m_faceValid = false;
    update();
}

void GaugeDial::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_needlePacer.request();
}

void GaugeDial::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_needlePacer.request();
}

void GaugeDial::setCaptionMode(int mode)
{
    if (mode == m_captionMode)
        return;
    m_captionMode = mode;
    update();
}

void GaugeDial::setScaleTop(double top)
{
    if (top == m_scaleTop || top <= 0)
        return;
    m_scaleTop = top;
    faceChanged();
}

void GaugeDial::setUpperMark(double mark)
{
    if (mark == m_upperMark)
        return;
    m_upperMark = mark;
    faceChanged();
}

void GaugeDial::setLowerMark(double mark)
{
    if (mark == m_lowerMark)
        return;
    m_lowerMark = mark;
    faceChanged();
}

void GaugeDial::setBackColor(const QColor &colour)
{
    if (colour == m_backColor)
        return;
    m_backColor = colour;
    faceChanged();
}

void GaugeDial::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    faceChanged();
}

void GaugeDial::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        faceChanged();
    if (event->type() == QEvent::FontChange)
        m_captionFontUnit = -1; // fitted to the old font
    QWidget::changeEvent(event);
}

void GaugeDial::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

double GaugeDial::scaleStep() const
{
    const double rawStep = m_scaleTop / 10.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (rawStep <= m * magnitude)
            return m * magnitude;
    return magnitude;
}

QRectF GaugeDial::numberBox(QPointF direction)
{
    return QRectF(direction.x() * 60 - 15, direction.y() * 60 - 8, 30, 16);
}

QFont GaugeDial::captionFont(double unit) const
{
    if (unit == m_captionFontUnit && m_caption == m_captionFontText)
        return m_captionFont;
    // As large as the room allows, up to 18 face units: a long caption gets smaller, never
    // wider than its room.
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(qMax(1, int(std::lround(captionPixels * unit))));
    const double width = QFontMetricsF(font).horizontalAdvance(m_caption) / unit;
    if (width > captionArea.width())
        font.setPixelSize(qMax(1, int(std::floor(font.pixelSize() * captionArea.width() / width))));
    m_captionFont = font;
    m_captionFontText = m_caption;
    m_captionFontUnit = unit;
    return font;
}

QRectF GaugeDial::faceToWidget(const QRectF &face) const
{
    const double unit = qMin(width(), height()) / 200.0;
    const QPointF centre(width() / 2.0, height() / 2.0);
    return QRectF(centre + face.topLeft() * unit, face.size() * unit);
}

QRectF GaugeDial::captionTextRect() const
{
    const double unit = qMin(width(), height()) / 200.0;
    const QFontMetricsF metrics(captionFont(unit));
    const QRectF area = faceToWidget(captionArea);
    QRectF text = metrics.boundingRect(area, Qt::AlignCenter, m_caption);
    return text;
}

QList<QRectF> GaugeDial::numberRects() const
{
    QList<QRectF> rects;
    const double step = scaleStep();
    for (double v = 0; v <= m_scaleTop + step / 1000; v += step) {
        const double radians = qDegreesToRadians(angleOf(v));
        rects << faceToWidget(numberBox(QPointF(std::cos(radians), -std::sin(radians))));
    }
    return rects;
}

double GaugeDial::angleOf(double v) const
{
    return startAngle - sweep * qBound(0.0, v / m_scaleTop, 1.0);
}

void GaugeDial::drawFace(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    toFace(p, size());

    // Face and rim.
    p.setPen(QPen(QColor(30, 30, 30), 4));
    p.setBrush(m_backColor);
    p.drawEllipse(QPointF(0, 0), 96, 96);

    const QRectF arcRect(-80, -80, 160, 160);
    const auto arc = [&](double from, double to, const QColor &colour) {
        if (to <= from)
            return;
        p.setPen(QPen(colour, 8, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const double a = angleOf(from);
        const double b = angleOf(to);
        p.drawArc(arcRect, int(a * 16), int((b - a) * 16));
    };
    arc(m_lowerMark, m_upperMark, QColor(255, 200, 0));
    arc(m_upperMark, m_scaleTop, QColor(230, 30, 30));

    // Ticks and numbers: about ten steps of a round size.
    const double step = scaleStep();
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    for (double v = 0; v <= m_scaleTop + step / 1000; v += step) {
        const double radians = qDegreesToRadians(angleOf(v));
        const QPointF direction(std::cos(radians), -std::sin(radians));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(direction * 86, direction * 74);
        p.drawText(numberBox(direction), Qt::AlignCenter, QString::number(v, 'g', 4));
    }

    // The title under the centre, clear of the scale numbers.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(220, 220, 220));
    p.drawText(QRectF(-70, 14, 140, 18), Qt::AlignCenter, m_title);
}

void GaugeDial::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!m_faceValid || m_face.size() != pixels || m_face.devicePixelRatio() != ratio) {
        m_face = QPixmap(pixels);
        m_face.setDevicePixelRatio(ratio);
        m_face.fill(palette().color(QPalette::Window));
        QPainter facePainter(&m_face);
        drawFace(facePainter);
        m_faceValid = true;
        ++m_facesDrawn;
    }

    QPainter p(this);
    p.drawPixmap(0, 0, m_face);
    p.setRenderHint(QPainter::Antialiasing);

    // The caption in the widget's own coordinates: text under a scaled painter misses the
    // glyph cache and costs more than the rest of the dial.
    const double unit = qMin(width(), height()) / 200.0;
    p.setFont(captionFont(unit));
    p.setPen(m_captionMode == liveCaptionMode ? QColor(Qt::white) : QColor(255, 200, 0));
    p.drawText(faceToWidget(captionArea), Qt::AlignCenter, m_caption);

    // Needle.
    toFace(p, size());
    p.save();
    p.rotate(-angleOf(m_value));
    QPainterPath needle;
    needle.moveTo(0, -4);
    needle.lineTo(82, 0);
    needle.lineTo(0, 4);
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 80, 0));
    p.drawPath(needle);
    p.restore();
    p.setBrush(QColor(40, 40, 40));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(QPointF(0, 0), 7, 7);
}
