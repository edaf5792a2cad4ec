/*
 * Paints the live display, its readouts and the captures onto the main window. The constructor
 * caches every handle. The REF arrays are indexed by point 1 to 16 with slot 0 unused, and the
 * label tables follow the order of their enums. Signals from LiveDisplay, its LiveReadouts,
 * Captures and KeyController each repaint their own slice. Two pieces of painted state, the point
 * that carries the running marker and which REF labels are already on white, let repaints skip
 * controls that are already right.
 */
#include "MainLiveView.h"

#include "MainControls.h"

namespace {

// The data frame's labels, in the order of LiveReadouts::Text.
constexpr const char *textControls[LiveReadouts::textCount] = {
    MainControls::rpmLabel,       MainControls::loadLabel,      MainControls::oilLabel,
    MainControls::tpsLabel,       MainControls::fuelPressLabel, MainControls::flexLabel,
    MainControls::afrLabel,       MainControls::alarmsLabel,    MainControls::pageLabel,
    MainControls::refLabel,       MainControls::auxPortLabel,   MainControls::auxInjLabel,
    MainControls::pwmLabel,       MainControls::auxAirLabel,    MainControls::runningRefLabel,
    MainControls::auxInputLabel,  MainControls::auxOutputLabel, MainControls::fanLabel,
    MainControls::auxInput2Label, MainControls::memoryLabel,    MainControls::mapSensorError,
    MainControls::rpmSensorError, MainControls::tpsSensorError, MainControls::waterSensorError,
    MainControls::airSensorError, MainControls::batteryError,   MainControls::tpsCalError,
    MainControls::ecuLabel,       MainControls::errorsLabel,
};

// The capture labels, in the order of Captures::Slot.
constexpr const char *captureControls[Captures::slotCount] = {
    MainControls::refCapture,       MainControls::rpmCapture,    MainControls::loadCapture,
    MainControls::fuelPressCapture, MainControls::tpsCapture,    MainControls::oilCapture,
    MainControls::flexCapture,      MainControls::afrCapture,    MainControls::alarmCapture,
    MainControls::auxAirCapture,    MainControls::pwmCapture,    MainControls::auxPortCapture,
    MainControls::auxInjCapture,    MainControls::statusCapture, MainControls::errorsCapture,
    MainControls::outputCapture,
};

// Alarm is red, Disconnected light blue and any other tone dark grey; paintDial never passes None
// here.
Rgb toneColour(LiveReadouts::Tone tone)
{
    switch (tone) {
    case LiveReadouts::Tone::Alarm:
        return Colors::red;
    case LiveReadouts::Tone::Disconnected:
        return Colors::lightBlue;
    default:
        return Colors::darkGrey;
    }
}

} // namespace

MainLiveView::MainLiveView(ControlPanel &panel, LiveDisplay &live, Captures &captures,
                           KeyController &keys, QObject *parent)
    : QObject(parent), m_panel(panel), m_live(live), m_captures(captures)
{
    const auto h = [&panel](const char *name) { return panel.handle(QLatin1String(name)); };
    // REF points run from 1 to 16, so slot 0 of each of the three arrays stays at its default.
    for (int i = 1; i <= 16; ++i) {
        m_refs[i] = panel.handle(MainControls::refValue(i));
        m_points[i] = panel.handle(MainControls::refSite(i));
        m_current[i] = panel.handle(MainControls::refMarker(i));
    }
    for (int i = 0; i < LiveReadouts::textCount; ++i)
        m_texts[i] = h(textControls[i]);
    for (int i = 0; i < LiveReadouts::dialCount; ++i)
        m_dials[i] = h(MainControls::dials[i]);
    m_afrDisplay = h(MainControls::afrDisplay);
    m_tpsBar = h(MainControls::tpsBar);
    m_heading = h(MainControls::captureHeading);
    for (int i = 0; i < Captures::slotCount; ++i)
        m_captureLabels[i] = h(captureControls[i]);

    connect(&live, &LiveDisplay::refValuesChanged, this, &MainLiveView::paintRefValues);
    connect(&live, &LiveDisplay::refValueChanged, this,
            [this](int point) { m_panel.setText(m_refs[point], m_live.refValue(point)); });
    connect(&live, &LiveDisplay::refSitesChanged, this, &MainLiveView::paintRefSites);
    connect(&live, &LiveDisplay::refLabelsCleared, this, &MainLiveView::clearRefValues);
    connect(&live, &LiveDisplay::runningMarkerShown, this, &MainLiveView::paintRunningMarker);
    connect(&live, &LiveDisplay::selectedPointShown, this, &MainLiveView::paintSelectedPoint);
    connect(&live, &LiveDisplay::extendedScaleChanged, this, [this](bool extended) {
        // The legend reads 55psi only on the extended scale and is empty otherwise.
        m_panel.setText(MainControls::refLegend, extended ? QStringLiteral("55psi") : QString());
    });
    LiveReadouts &readouts = live.readouts();
    connect(&readouts, &LiveReadouts::shown, this, &MainLiveView::paintReadouts);
    connect(&readouts, &LiveReadouts::dialChanged, this, &MainLiveView::paintDial);
    connect(&captures, &Captures::captured, this, [this] {
        // The heading is written before the labels; clearing does it the other way round.
        m_panel.setText(m_heading, QStringLiteral("Capture (Shift to Clear)"));
        paintCaptures(false); // a capture leaves the output's label as it is
    });
    connect(&captures, &Captures::cleared, this, [this] {
        // Clearing repaints every slot, the output's included, then empties the heading.
        paintCaptures(true);
        m_panel.setText(m_heading, QString());
    });
    connect(&keys, &KeyController::cellHistoryStarted, this, [this] {
        // Cell history reuses the capture heading with its own text.
        m_panel.setText(m_heading, QStringLiteral("Cell History (Shift to Clear)"));
    });
}

void MainLiveView::paintRefValues()
{
    for (int i = 1; i <= 16; ++i)
        m_panel.setText(m_refs[i], m_live.refValue(i));
}

void MainLiveView::paintRefSites()
{
    for (int i = 1; i <= 16; ++i)
        m_panel.setText(m_points[i], m_live.refSite(i));
}

// Empties the text and turns it blue, but leaves the back colours and m_plain as they were.
void MainLiveView::clearRefValues()
{
    for (int i = 1; i <= 16; ++i) {
        m_panel.setText(m_refs[i], QString());
        m_panel.setFore(m_refs[i], Colors::blue);
    }
}

void MainLiveView::paintRunningMarker(int point)
{
    // Repeating the point already marked does nothing. For example, marking 3 and then 7 paints
    // ">" on 7 and makes it opaque, then erases 3 and records 7.
    if (m_markerPainted == point)
        return;
    m_panel.setText(m_current[point], QStringLiteral(">"));
    m_panel.set(m_current[point], ControlPanel::Prop::Opaque, true);
    // A value of 0 means no marker has been painted yet, so there is nothing to erase.
    if (m_markerPainted != 0) {
        m_panel.setText(m_current[m_markerPainted], QString());
        m_panel.set(m_current[m_markerPainted], ControlPanel::Prop::Opaque, false);
    }
    m_markerPainted = point;
}

void MainLiveView::paintSelectedPoint(int point, bool progMode)
{
    // The selected point is red in program mode and blue otherwise, with white text, and is no
    // longer counted as plain.
    m_panel.setBack(m_refs[point], progMode ? Colors::red : Colors::blue);
    m_panel.setFore(m_refs[point], Colors::white);
    m_plain[size_t(point)] = false;
    // Only labels not already plain are repainted. m_plain starts all false, so the first call
    // repaints all fifteen others; later calls repaint only the previously selected point.
    for (int i = 1; i <= 16; ++i) {
        if (i != point && !m_plain[size_t(i)]) {
            m_panel.setBack(m_refs[i], Colors::white);
            m_panel.setFore(m_refs[i], Colors::blue);
            m_plain[size_t(i)] = true;
        }
    }
}

void MainLiveView::paintReadouts()
{
    // A full repaint: every text, every dial, the AFR display only when it is set, the throttle
    // bar, and then the visibility of the oil and fuel-pressure dials.
    const LiveReadouts &readouts = m_live.readouts();
    for (int i = 0; i < LiveReadouts::textCount; ++i)
        m_panel.setText(m_texts[i], readouts.text(LiveReadouts::Text(i)));
    for (int i = 0; i < LiveReadouts::dialCount; ++i)
        paintDial(i);
    const LiveReadouts::AfrDisplay &afr = readouts.afrDisplay();
    if (afr.set) {
        m_panel.setNumber(m_afrDisplay, ControlPanel::Prop::Value, afr.value);
        m_panel.setText(m_afrDisplay, afr.text);
    }
    m_panel.setNumber(m_tpsBar, ControlPanel::Prop::Value, readouts.tpsBar());
    // Only these two dials have their visibility driven by their shown flag.
    for (auto dial : {LiveReadouts::Dial::Oil, LiveReadouts::Dial::FuelPress})
        m_panel.setVisible(m_dials[int(dial)], readouts.dial(int(dial)).shown);
}

void MainLiveView::paintDial(int i)
{
    const LiveReadouts::DialState &dial = m_live.readouts().dial(i);
    const Handle control = m_dials[i];
    // Each group of the dial's properties is written only when its flag is set; an unset group
    // keeps what the control already shows, and a None tone keeps the back colour.
    if (dial.tone != LiveReadouts::Tone::None)
        m_panel.setBack(control, toneColour(dial.tone));
    if (dial.valueSet)
        m_panel.setNumber(control, ControlPanel::Prop::Value, dial.value);
    if (dial.captionSet) {
        m_panel.set(control, ControlPanel::Prop::CaptionMode, dial.captionMode);
        m_panel.set(control, ControlPanel::Prop::Caption, dial.caption);
    }
    if (dial.scaleSet) {
        m_panel.setNumber(control, ControlPanel::Prop::ScaleTop, dial.scaleTop);
        m_panel.setNumber(control, ControlPanel::Prop::UpperMark, dial.upperMark);
        m_panel.setNumber(control, ControlPanel::Prop::LowerMark, dial.lowerMark);
    }
}

void MainLiveView::paintCaptures(bool withOutput)
{
    // Without the output, the loop stops one slot short and leaves the last slot, the output's
    // label, as it is; for example, with 16 slots only slots 0 to 14 are written.
    for (int i = 0; i < Captures::slotCount - (withOutput ? 0 : 1); ++i)
        m_panel.setText(m_captureLabels[i], m_captures.text(Captures::Slot(i)));
}
