#pragma once

#include "recording/RecordingData.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

// A recording drawn against its real time: every shown channel scaled to its own range over
// the whole recording, each pixel column drawn from its samples' minimum to maximum (a spike
// is never lost), the markers where the status or error words change, a time axis, and the
// cursor. Wheel zooms around the mouse, a left drag zooms to the dragged range, a right or
// middle drag pans, a left click sets the cursor, a click on the time axis asks to seek there;
// arrows pan, + and - zoom, Home fits all.
class RecordingChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int axisHeight = 26;

    explicit RecordingChart(QWidget *parent = nullptr);

    void setData(std::shared_ptr<const RecordingData> data);
    void setShown(int channel, bool shown);
    bool shown(int channel) const;
    static QColor colour(int channel);

    double fromMs() const { return m_from; }
    double toMs() const { return m_to; }
    void setView(double fromMs, double toMs);
    void fitAll();
    void zoom(double factor, double aroundMs);
    void pan(double fraction);
    double cursorMs() const { return m_cursor; }
    void setCursor(double ms);

    // Pixel column of a time and back (in the plot's width).
    double xOf(double ms) const;
    double msAt(double x) const;
    QRect plotRect() const;

signals:
    void viewChanged();
    void cursorMoved(double ms);
    void seekRequested(double ms);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void drawChannels(QPainter &painter, const QRect &plot);
    void drawAxis(QPainter &painter, const QRect &axis) const;
    void drawMarkers(QPainter &painter, const QRect &plot) const;
    double spanMs() const;

    std::shared_ptr<const RecordingData> m_data;
    std::vector<bool> m_shown;
    std::vector<std::pair<float, float>> m_ranges; // each channel's whole range
    QImage m_traces; // the shown channels, drawn pixel by pixel over the plot
    double m_from = 0, m_to = 1000;
    double m_cursor = -1;
    enum class Drag { None, Zoom, Pan } m_drag = Drag::None;
    QPoint m_pressAt, m_dragAt;
    double m_pressFrom = 0, m_pressTo = 0;
};
