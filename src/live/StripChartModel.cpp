/*
 * Stores the strip chart's per-channel sample series, markers, cursor, scale, legends and look,
 * and tells views through changed, samplesAdded, cursorChanged, cursorMoved and mouseReleased.
 * Samples sit at 1-based positions. m_position is the position the current round of samples fills,
 * and channels are padded with zeros to stay aligned. The view window is either pinned or derived
 * from the sample count and m_span. contentKey hashes everything drawn, so a view can skip
 * repainting an unchanged chart.
 */
#include "StripChartModel.h"

#include <algorithm>
#include <numeric>
#include <QHash>
#include <QHashFunctions>

// Drops the data, the markers and any pinned view, but keeps the scale, legends, colours, span and
// cursor.
void StripChartModel::clear()
{
    for (auto &channel : m_samples)
        channel.clear();
    m_markers.clear();
    m_position = 1;
    m_viewLeft = m_viewRight = 0;
    emit changed();
}

// Copies every default from a freshly built model, so the defaults live only in the member
// initialisers. Both changed and cursorChanged are emitted because the cursor is reset too.
// Mouse-down is cleared without emitting mouseReleased.
void StripChartModel::reset()
{
    const StripChartModel fresh;
    for (auto &channel : m_samples)
        channel.clear();
    m_markers.clear();
    m_position = fresh.m_position;
    m_cursor = fresh.m_cursor;
    m_mouseDown = false;
    m_top = fresh.m_top, m_bottom = fresh.m_bottom, m_upper = fresh.m_upper;
    m_lower = fresh.m_lower;
    m_legends = fresh.m_legends;
    std::copy(std::begin(fresh.m_visible), std::end(fresh.m_visible), std::begin(m_visible));
    std::copy(std::begin(fresh.m_lineWidth), std::end(fresh.m_lineWidth), std::begin(m_lineWidth));
    m_span = fresh.m_span;
    m_viewLeft = m_viewRight = 0;
    m_frozen = false;
    m_background = fresh.m_background;
    m_gridColour = fresh.m_gridColour;
    m_textColour = fresh.m_textColour;
    m_markerColour = fresh.m_markerColour;
    m_markerStyle = fresh.m_markerStyle;
    m_orientation = fresh.m_orientation;
    m_displayMode = fresh.m_displayMode;
    emit changed();
    emit cursorChanged();
}

// A position of 1 or less starts a new recording: data, markers and the pinned view are dropped,
// and the position is clamped to 1. Larger positions keep the data and only move where the next
// samples go.
void StripChartModel::setSamplePosition(int position)
{
    if (position <= 1) {
        for (auto &channel : m_samples)
            channel.clear();
        m_markers.clear();
        m_viewLeft = m_viewRight = 0;
        position = 1;
    }
    m_position = position;
    emit changed();
}

// Out-of-range channels are ignored. Trace from empty with position 1: channel 0 appends (size 1).
// Channel 0 again finds size 1 >= 1, bumps position to 2, and appends (size 2). Channel 1, still
// empty, is then padded with one zero and appends (size 2), so a lagging channel gets zeros for
// the rounds it missed.
void StripChartModel::addSample(int channel, double value)
{
    if (channel < 0 || channel >= channelCount)
        return;
    QVector<double> &samples = m_samples[channel];
    if (samples.size() >= m_position)
        ++m_position; // this channel already has its sample here
    if (samples.size() < m_position - 1)
        samples.resize(m_position - 1, 0.0);
    samples.append(value);
    emit samplesAdded();
}

void StripChartModel::addMarker(double level)
{
    // A marker sits at channel 0's latest sample, at least 1. It keeps the colour and style
    // current now; a later setMarker does not change it.
    m_markers.append({qMax(1, int(m_samples[0].size())), level, m_markerColour, m_markerStyle});
    emit samplesAdded();
}

// The length of the longest channel.
int StripChartModel::sampleCount() const
{
    int count = 0;
    for (const auto &channel : m_samples)
        count = std::max(count, int(channel.size()));
    return count;
}

// Emits only on a real change, whereas moveCursorTo always emits cursorMoved.
void StripChartModel::setCursor(int sample)
{
    if (sample == m_cursor)
        return;
    m_cursor = sample;
    emit cursorChanged();
}

void StripChartModel::moveCursorTo(int sample)
{
    setCursor(sample);
    emit cursorMoved(sample);
}

// Only a release is signalled; a press just records the state.
void StripChartModel::setMouseDown(bool down)
{
    m_mouseDown = down;
    if (!down)
        emit mouseReleased();
}

// Samples are 1-based. QVector::value gives 0 for sample 0 or past the end.
double StripChartModel::valueAt(int channel, int sample) const
{
    if (channel < 0 || channel >= channelCount)
        return 0;
    return m_samples[channel].value(sample - 1);
}

// The channel must be in 0..channelCount-1. An empty channel reports 0 here, in minimum and in
// average.
double StripChartModel::maximum(int channel) const
{
    const auto &s = m_samples[channel];
    return s.isEmpty() ? 0 : *std::max_element(s.begin(), s.end());
}

double StripChartModel::minimum(int channel) const
{
    const auto &s = m_samples[channel];
    return s.isEmpty() ? 0 : *std::min_element(s.begin(), s.end());
}

double StripChartModel::average(int channel) const
{
    const auto &s = m_samples[channel];
    return s.isEmpty() ? 0 : std::accumulate(s.begin(), s.end(), 0.0) / double(s.size());
}

void StripChartModel::setScale(double top, double bottom, double upper, double lower)
{
    if (top == m_top && bottom == m_bottom && upper == m_upper && lower == m_lower)
        return;
    m_top = top;
    m_bottom = bottom;
    m_upper = upper;
    m_lower = lower;
    emit changed();
}

void StripChartModel::setLegend(int index, const QString &text)
{
    if (index < 0 || index >= legendCount || m_legends[index] == text)
        return;
    m_legends[index] = text;
    emit changed();
}

void StripChartModel::setChannelVisible(int channel, bool visible)
{
    if (channel < 0 || channel >= channelCount || m_visible[channel] == visible)
        return;
    m_visible[channel] = visible;
    emit changed();
}

void StripChartModel::setLineWidth(int channel, int width)
{
    if (channel < 0 || channel >= channelCount || m_lineWidth[channel] == width)
        return;
    m_lineWidth[channel] = width;
    emit changed();
}

// The span is at least 1. Setting the same span with no pinned view returns early; any other call
// also releases a pinned view.
void StripChartModel::setSpan(int samples)
{
    samples = qMax(1, samples);
    if (samples == m_span && !viewSet())
        return;
    m_span = samples;
    m_viewLeft = m_viewRight = 0;
    emit changed();
}

void StripChartModel::setBackground(uint rgb)
{
    if (rgb == m_background)
        return;
    m_background = rgb;
    emit changed();
}

void StripChartModel::setColours(uint grid, uint text)
{
    if (grid == m_gridColour && text == m_textColour)
        return;
    m_gridColour = grid;
    m_textColour = text;
    emit changed();
}

void StripChartModel::setMarker(uint colour, MarkerStyle style)
{
    if (colour == m_markerColour && style == m_markerStyle)
        return;
    m_markerColour = colour;
    m_markerStyle = style;
    emit changed();
}

void StripChartModel::setOrientation(Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    emit changed();
}

void StripChartModel::setDisplayMode(DisplayMode mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    emit changed();
}

// Covers each channel's visibility, width, length and values, the markers, the resolved view
// bounds (so a following view changes the key as samples arrive) and the legends. The cursor and
// mouse state are not part of it.
size_t StripChartModel::contentKey() const
{
    size_t key = qHashMulti(0, m_top, m_bottom, m_upper, m_lower, m_span, m_background,
                            m_gridColour, m_textColour, m_markerColour, int(m_markerStyle),
                            int(m_orientation), int(m_displayMode));
    for (int c = 0; c < channelCount; ++c) {
        key = qHashMulti(key, m_visible[c], m_lineWidth[c], m_samples[c].size());
        key = qHashRange(m_samples[c].begin(), m_samples[c].end(), key);
    }
    for (const Marker &marker : m_markers)
        key = qHashMulti(key, marker.sample, marker.level, marker.colour, int(marker.style));
    key = qHashMulti(key, viewLeft(), viewRight());
    return qHashRange(m_legends.begin(), m_legends.end(), key);
}

// When following, the window ends at the newest sample. For example, 250 samples with span 100
// give 150..250, and 40 samples give 0..100.
int StripChartModel::viewLeft() const
{
    if (viewSet())
        return m_viewLeft;
    return qMax(0, sampleCount() - m_span);
}

int StripChartModel::viewRight() const
{
    if (viewSet())
        return m_viewRight;
    return viewLeft() + m_span;
}

// Left is clamped to 0 and right to at least left + 1, so setView(-5, -2) gives 0..1.
void StripChartModel::setView(int left, int right)
{
    left = qMax(0, left);
    if (left == m_viewLeft && right == m_viewRight)
        return;
    m_viewLeft = left;
    m_viewRight = qMax(left + 1, right);
    emit changed();
}
