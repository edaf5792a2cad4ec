#pragma once

#include "recording/RecordingData.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

// A recording drawn against its real time (or its record numbers, when the log does not say
// its timing): every shown channel scaled to its own range over the visible time (or over the
// whole recording, by choice), each pixel column drawn from its samples' minimum to maximum
// (a spike is never lost), the markers where the status or error words change, a time axis,
// a value scale for one channel in its colour (the one under the mouse, else the chosen one),
// and the cursor. Wheel zooms around the mouse, a left drag zooms to the dragged range, a
// right or middle drag pans, a left click (on the plot or the time axis) asks to move the
// cursor there; Left and Right ask to step one record (Shift: ten), Ctrl+Left and Ctrl+Right
// pan, + and - zoom, Home fits all.
class RecordingChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int axisHeight = 26;
    static constexpr int valueAxisWidth = 58;

    explicit RecordingChart(QWidget *parent = nullptr);

    void setData(std::shared_ptr<const RecordingData> data);
    const RecordingData *data() const { return m_data.get(); }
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

    // The channel whose value scale shows when the mouse is over none (-1: none).
    void setAxisChannel(int channel);
    // The channel whose value scale shows now.
    int scaleChannel() const;
    // Each channel's vertical range over the whole recording instead of the visible time.
    void setWholeRange(bool whole);
    bool wholeRange() const { return m_whole; }
    // A channel's vertical range as drawn now (low, high).
    std::pair<float, float> valueRange(int channel) const;
    // The shown channel drawn nearest to a point of the plot (within a few pixels), or -1.
    int channelAt(QPoint at) const;

    // Pixel column of a time and back (in the plot's width).
    double xOf(double ms) const;
    double msAt(double x) const;
    // Pixel row of a channel's value in `plot`, in the channel's range as drawn now.
    double yOf(int channel, float value, const QRect &plot) const;
    QRect plotRect() const;

signals:
    void viewChanged();
    void cursorMoved(double ms);
    void seekRequested(double ms);
    // Left or Right (Shift: ten records).
    void stepRequested(int records);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    void drawChannels(QPainter &painter, const QRect &plot);
    double spanMs() const;
    // The vertical ranges of the shown channels over the visible time.
    void followView();

    std::shared_ptr<const RecordingData> m_data;
    std::vector<bool> m_shown;
    std::vector<std::pair<float, float>> m_wholeRanges; // each channel's whole range
    std::vector<std::pair<float, float>> m_ranges;      // as drawn
    bool m_whole = false;
    int m_axisChannel = -1;
    int m_hovered = -1;
    QImage m_traces; // the shown channels, drawn pixel by pixel over the plot
    double m_from = 0, m_to = 1000;
    double m_cursor = -1;
    enum class Drag { None, Zoom, Pan } m_drag = Drag::None;
    QPoint m_pressAt, m_dragAt;
    double m_pressFrom = 0, m_pressTo = 0;
};
