#pragma once

#include "common/FramePacer.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

class StripChartModel;

// Paints a strip chart model: the channels as lines across the span, markers, the upper and
// lower lines, the cursor, and the legends. The mouse moves the cursor.
//
// The chart is drawn into a cached image and repainted at most once per display frame. New
// samples that fit the span are drawn onto the cached image where they belong; only a change
// of anything else (a clear, the scale, legends, colours, a span overrun) draws it all again.
// The cursor is drawn over the image on every paint.
class StripChart : public QWidget
{
    Q_OBJECT
public:
    // The colour channel `channel` is drawn in.
    static QColor channelColour(int channel);
    explicit StripChart(StripChartModel &model, QWidget *parent = nullptr);

    StripChartModel &model() { return m_model; }
    QSize sizeHint() const override { return {480, 200}; }
    QSize minimumSizeHint() const override { return {200, 60}; }

    // How many times the whole chart was drawn (new samples alone must not draw it all).
    int fullRenders() const { return m_fullRenders; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Geometry;
    Geometry geometry() const;
    QRectF plotArea() const;
    int sampleAt(double x) const;
    int shownSamples() const;
    void refresh();
    void renderAll();
    void renderNewSamples();
    void drawSamples(QPainter &p, const Geometry &g, const int from[], int fromMarker);

    StripChartModel &m_model;
    FramePacer m_pacer;
    QPixmap m_cache;
    bool m_renderAll = true;
    int m_drawnShown = 0;        // samples across the span when the cache was drawn
    int m_drawnLeft = 0;         // the view's left edge then
    int m_drawnSamples[10] = {}; // samples of each channel already in the cache
    int m_drawnMarkers = 0;
    int m_drawnCursor = 0;
    size_t m_drawnKey = 0; // the model's content when the cache was drawn
    int m_fullRenders = 0;
};
