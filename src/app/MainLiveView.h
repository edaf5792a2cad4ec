#pragma once

#include "common/ControlPanel.h"
#include "console/Captures.h"
#include "console/KeyMap.h"
#include "live/LiveDisplay.h"

#include <QObject>

#include <array>

// Paints the main window's live data from typed state: the REF points (values, site labels,
// the running marker, the selected point in its mode's colour, the 55 psi legend), the data
// frame's readouts, the air/fuel display, the throttle bar, the gauge dials, and the captures
// with their heading.
class MainLiveView : public QObject
{
    Q_OBJECT
public:
    MainLiveView(ControlPanel &panel, LiveDisplay &live, Captures &captures, KeyController &keys,
                 QObject *parent = nullptr);

private:
    using Handle = ControlPanel::Handle;
    void paintRefValues();
    void paintRefSites();
    void clearRefValues();
    void paintRunningMarker(int point);
    void paintSelectedPoint(int point, bool progMode);
    void paintReadouts();
    void paintDial(int dial);
    void paintCaptures(bool withOutput);

    ControlPanel &m_panel;
    LiveDisplay &m_live;
    Captures &m_captures;
    Handle m_refs[17] = {};
    Handle m_points[17] = {};
    Handle m_current[17] = {};
    int m_markerPainted = 0;        // the REF point painted ">" last
    std::array<bool, 17> m_plain{}; // REF labels painted on white
    Handle m_texts[LiveReadouts::textCount] = {};
    Handle m_dials[LiveReadouts::dialCount] = {};
    Handle m_afrDisplay, m_tpsBar, m_heading;
    Handle m_captureLabels[Captures::slotCount] = {};
};
