#pragma once

class ControlPanel;
class LinkSession;
class LiveDisplay;
class StripChartModel;

// The live readouts of a moment kept in view: Space copies every live label into the capture
// label beside it and writes the moment's values into the captions of the ten gauge dials;
// Shift, Ctrl and the disconnected layout clear them. Also the REF-point strip chart's cursor
// readout (legends 9 and 10) and the hold of its cursor under the mouse.
class Captures
{
public:
    Captures(ControlPanel &panel, LinkSession &session, LiveDisplay &live, StripChartModel &chart);

    void capture();
    void clear();
    // The strip chart's cursor moved (by the mouse or by the page display).
    void cursorMoved(int sample);
    // The mouse was released on the strip chart.
    void chartReleased();

    // While a mouse button is held on the strip chart, the page display leaves its cursor.
    bool stripHeld() const;

private:
    ControlPanel &m_panel;
    LinkSession &m_session;
    LiveDisplay &m_live;
    StripChartModel &m_chart;
};
