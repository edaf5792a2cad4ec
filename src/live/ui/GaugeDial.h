#pragma once

#include "common/FramePacer.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

// A round gauge dial: a needle over a scale from 0 to scaleTop, the band between the lower and
// upper marks and the band above the upper mark drawn as coloured arcs, a title, and a caption
// under the needle (white for live values, caption mode 2; amber for a captured moment).
// Painted to any size, crisp on high-DPI screens. The face (rim, arcs, ticks, numbers, title)
// is drawn once into a pixmap per size and pixel ratio and again only when the scale, the
// marks, the colour or the title change; a new value paints only the needle and the caption
// over it, at most 30 times a second.
class GaugeDial : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int captionMode READ captionMode WRITE setCaptionMode)
    Q_PROPERTY(double scaleTop READ scaleTop WRITE setScaleTop)
    Q_PROPERTY(double upperMark READ upperMark WRITE setUpperMark)
    Q_PROPERTY(double lowerMark READ lowerMark WRITE setLowerMark)
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    explicit GaugeDial(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    int captionMode() const { return m_captionMode; }
    void setCaptionMode(int mode);
    double scaleTop() const { return m_scaleTop; }
    void setScaleTop(double top);
    double upperMark() const { return m_upperMark; }
    void setUpperMark(double mark);
    double lowerMark() const { return m_lowerMark; }
    void setLowerMark(double mark);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &colour);
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QSize sizeHint() const override { return {140, 140}; }
    QSize minimumSizeHint() const override { return {56, 56}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

    // How many times the face was drawn (a new value must not draw it again).
    int facesDrawn() const { return m_facesDrawn; }
    // Where the caption's text and the scale numbers are drawn (widget coordinates): the
    // caption keeps clear of the numbers at every size.
    QRectF captionTextRect() const;
    QList<QRectF> numberRects() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void faceChanged();
    void drawFace(QPainter &p) const;
    double angleOf(double value) const;
    double scaleStep() const;
    static QRectF numberBox(QPointF direction);
    QFont captionFont(double unit) const;
    QRectF faceToWidget(const QRectF &face) const;

    // A needle needs no more than 30 frames a second.
    FramePacer m_needlePacer{[this] { update(); }, 33};
    QPixmap m_face;
    bool m_faceValid = false;
    int m_facesDrawn = 0;
    double m_value = 0;
    QString m_caption;
    int m_captionMode = 0;
    double m_scaleTop = 10;
    double m_upperMark = 8;
    double m_lowerMark = 6;
    QColor m_backColor = QColor(0, 128, 255);
    QString m_title;
    // The caption's font for the caption and size it was fitted to: measuring the text is the
    // dearest part of a needle's frame, and the caption rarely changes.
    mutable QFont m_captionFont;
    mutable QString m_captionFontText;
    mutable double m_captionFontUnit = -1;
};
