#pragma once

#include "recording/ChannelRanges.h"
#include "recording/RecordingOverlay.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <memory>

// A recording drawn against its real time (or its record numbers, when the log does not say
// its timing): every shown channel scaled to its own range over the visible time (or over the
// whole recording, by choice), each pixel column drawn from its samples' minimum to maximum
// (a spike is never lost), an overlaid second recording dashed in the same colours, the
// markers where the status or error words change, a time axis (since the start, or the time
// of day), a value scale for one channel in its colour (the one under the mouse, else the
// chosen one), the cursor and a second cursor. Wheel zooms around the mouse, a left drag zooms
// to the dragged range, a right or middle drag pans, a left click (on the plot or the time
// axis) asks to move the cursor there, Shift+click sets the second cursor (Escape clears it),
// Ctrl+click moves the overlay's moment under the mouse to the cursor; Left and Right ask to
// step one record (Shift: ten), Alt+Left and Alt+Right move the overlay one of its records,
// Ctrl+Left and Ctrl+Right pan, + and - zoom, Home fits all. Nothing it draws takes more steps
// than it has pixels, whatever the file holds.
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
    std::vector<int> shownChannels() const;
    static QColor colour(int channel);

    double fromMs() const { return m_from; }
    double toMs() const { return m_to; }
    void setView(double fromMs, double toMs);
    void fitAll();
    void zoom(double factor, double aroundMs);
    void pan(double fraction);

    // The cursor is a record (-1: none); so is the second cursor.
    qsizetype cursorRecord() const { return m_cursor; }
    double cursorMs() const;
    void setCursorRecord(qsizetype record);
    qsizetype secondCursor() const { return m_second; }
    void setSecondCursor(qsizetype record);
    // The axis shows the time of day (when the recording says when it started).
    void setClockTime(bool clock);
    bool clockTime() const { return m_clock && m_data && m_data->start.isValid(); }

    // A second recording over this one, start at start at first (null: none).
    void setOverlay(std::shared_ptr<const RecordingData> overlay);
    const RecordingOverlay &overlay() const { return m_overlay; }
    // Moves the overlay so that its record `record` sits at the cursor.
    void alignOverlay(qsizetype record);

    // The channel whose value scale shows when the mouse is over none (-1: none).
    void setAxisChannel(int channel);
    // The channel whose value scale shows now.
    int scaleChannel() const;
    // Each channel's vertical range over the whole recording instead of the visible time.
    void setWholeRange(bool whole);
    bool wholeRange() const { return m_whole; }
    // A channel's vertical range as drawn now (low, high), the overlay's values included.
    std::pair<float, float> valueRange(int channel) const;
    // The shown channel drawn nearest to a point of the plot (within a few pixels), or -1.
    int channelAt(QPoint at) const;
    // The record under the mouse (-1 when it is off the plot).
    qsizetype hoveredRecord() const { return m_hoverRecord; }

    // Pixel column of a time and back (in the plot's width).
    double xOf(double ms) const;
    double msAt(double x) const;
    // Pixel row of a channel's value in `plot`, in the channel's range as drawn now.
    double yOf(int channel, float value, const QRect &plot) const;
    QRect plotRect() const;

signals:
    void viewChanged();
    void cursorMoved(qsizetype record);
    void secondCursorMoved(qsizetype record);
    void overlayMoved();
    // A click asks for the cursor at a record (the player decides).
    void cursorRequested(qsizetype record);
    // Left or Right (Shift: ten records).
    void stepRequested(int records);
    void hovered(qsizetype record);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    double spanMs() const;
    // The vertical ranges of the shown channels over the visible time.
    void followView();
    // A click at `x` with these modifiers: the cursor, the second cursor or the overlay.
    void clicked(double x, Qt::KeyboardModifiers modifiers);
    void hoverAt(QPoint at);

    std::shared_ptr<const RecordingData> m_data;
    RecordingOverlay m_overlay;
    std::vector<bool> m_shown;
    ChannelRanges m_ranges;
    bool m_whole = false;
    bool m_clock = false;
    int m_axisChannel = -1;
    int m_hovered = -1;
    qsizetype m_hoverRecord = -1;
    QImage m_traces; // the shown channels, drawn pixel by pixel over the plot
    double m_from = 0, m_to = 1000;
    qsizetype m_cursor = -1, m_second = -1;
    enum class Drag { None, Zoom, Pan } m_drag = Drag::None;
    QPoint m_pressAt, m_dragAt;
    double m_pressFrom = 0, m_pressTo = 0;
};
