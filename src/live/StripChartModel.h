#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

// The data and settings of a strip chart, decided by the core and painted by the StripChart
// widget: up to ten channels of samples, markers, a cursor, a scale with upper and lower
// lines, and legends 0 to 12 (0-7 axis ticks, 8 title, 9 and 10 extra legends, 11 axis name,
// 12 unit). Samples of all channels share one sample position: a sample for a channel that
// already has one at the position moves the position on.
class StripChartModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int channelCount = 10;
    static constexpr int legendCount = 13;

    enum class MarkerStyle { Dot, Square, Cross };
    struct Marker
    {
        int sample; // from 1
        double level;
        uint colour; // 0xRRGGBB, the marker colour when it was placed
        MarkerStyle style;
    };

    using QObject::QObject;

    void clear();
    // Everything back as a new chart has it: no samples, markers or legends, the default
    // scale, lines, colours, orientation and display mode.
    void reset();
    void addSample(int channel, double value);
    void addMarker(double level);

    // Where the next samples go, from 1; setting it to 0 or 1 restarts the chart's samples.
    int samplePosition() const { return m_position; }
    void setSamplePosition(int position);
    int sampleCount() const;
    const QVector<double> &samples(int channel) const { return m_samples[channel]; }
    const QList<Marker> &markers() const { return m_markers; }

    int cursor() const { return m_cursor; }
    // Moves the cursor; the cursor-moved event comes only from the mouse (see moveCursorTo).
    void setCursor(int sample);
    // The operator moved the cursor.
    void moveCursorTo(int sample);
    // The mouse is down on the chart.
    bool mouseDown() const { return m_mouseDown; }
    void setMouseDown(bool down);

    double valueAt(int channel, int sample) const;
    double maximum(int channel) const;
    double minimum(int channel) const;
    double average(int channel) const;

    double scaleTop() const { return m_top; }
    double scaleBottom() const { return m_bottom; }
    double upperLine() const { return m_upper; }
    double lowerLine() const { return m_lower; }
    void setScale(double top, double bottom, double upper, double lower);

    QString legend(int index) const { return m_legends.value(index); }
    void setLegend(int index, const QString &text);

    bool channelVisible(int channel) const { return m_visible[channel]; }
    void setChannelVisible(int channel, bool visible);
    int lineWidth(int channel) const { return m_lineWidth[channel]; }
    void setLineWidth(int channel, int width);

    int span() const { return m_span; }
    void setSpan(int samples);
    // The samples in view: from viewLeft() + 1 to viewRight(). Unless the view was set, it is
    // the first `span` samples, then the newest `span` ones as more come.
    int viewLeft() const;
    int viewRight() const;
    void setView(int left, int right);
    bool viewSet() const { return m_viewRight > m_viewLeft; }
    bool frozen() const { return m_frozen; }
    void setFrozen(bool frozen) { m_frozen = frozen; }

    // Background colour as 0xRRGGBB.
    uint background() const { return m_background; }
    void setBackground(uint rgb);

    // The two colour settings: grid lines and legend text (0xRRGGBB).
    uint gridColour() const { return m_gridColour; }
    uint textColour() const { return m_textColour; }
    void setColours(uint grid, uint text);
    uint markerColour() const { return m_markerColour; }
    MarkerStyle markerStyle() const { return m_markerStyle; }
    void setMarker(uint colour, MarkerStyle style);
    // Samples run from left to right, or from right to left (newest at the left).
    enum class Orientation { LeftToRight, RightToLeft };
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation);
    // Channels drawn as lines or as bars.
    enum class DisplayMode { Lines, Bars };
    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode);

    // A hash of everything drawn but the cursor: equal keys draw the same chart.
    size_t contentKey() const;

signals:
    // Anything but new samples, markers and the cursor: the chart is drawn anew.
    void changed();
    // Samples or markers were added after the last ones: only they need drawing.
    void samplesAdded();
    void cursorChanged();
    void cursorMoved(int sample);
    void mouseReleased();

private:
    QVector<double> m_samples[channelCount];
    QList<Marker> m_markers;
    int m_position = 1;
    int m_cursor = 0;
    bool m_mouseDown = false;
    double m_top = 100, m_bottom = 0, m_upper = 80, m_lower = 20;
    QStringList m_legends = QStringList(legendCount, QString());
    bool m_visible[channelCount] = {true, true, true, true, true, true, true, true, true, true};
    int m_lineWidth[channelCount] = {2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int m_span = 16;
    int m_viewLeft = 0, m_viewRight = 0; // set by browsing; cleared by a clear or a new span
    bool m_frozen = false;
    uint m_background = 0x0000FF;
    uint m_gridColour = 0x606060;
    uint m_textColour = 0xFFFFFF;
    uint m_markerColour = 0xFFFF00;
    MarkerStyle m_markerStyle = MarkerStyle::Dot;
    Orientation m_orientation = Orientation::LeftToRight;
    DisplayMode m_displayMode = DisplayMode::Lines;
};
