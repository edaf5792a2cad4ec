#include "Captures.h"

#include "common/ControlPanel.h"
#include "common/MainControls.h"
#include "common/NumberFormat.h"
#include "link/LinkSession.h"
#include "live/LiveDisplay.h"
#include "live/StripChartModel.h"

namespace {

// Each live readout and the capture label beside it, in the order a capture copies them.
constexpr struct
{
    const char *live, *capture;
} capturePairs[] = {
    {MainControls::runningRefLabel, MainControls::refCapture},
    {MainControls::rpmLabel, MainControls::rpmCapture},
    {MainControls::loadLabel, MainControls::loadCapture},
    {MainControls::fuelPressLabel, MainControls::fuelPressCapture},
    {MainControls::tpsLabel, MainControls::tpsCapture},
    {MainControls::oilLabel, MainControls::oilCapture},
    {MainControls::flexLabel, MainControls::flexCapture},
    {MainControls::afrLabel, MainControls::afrCapture},
    {MainControls::alarmsLabel, MainControls::alarmCapture},
    {MainControls::auxAirLabel, MainControls::auxAirCapture},
    {MainControls::pwmLabel, MainControls::pwmCapture},
    {MainControls::auxPortLabel, MainControls::auxPortCapture},
    {MainControls::auxInjLabel, MainControls::auxInjCapture},
    {MainControls::currentStatus, MainControls::statusCapture},
    {MainControls::errorsLabel, MainControls::errorsCapture},
};

// The order a clear empties the capture labels in (OUTput_Capture is only ever emptied).
constexpr const char *clearOrder[] = {
    MainControls::rpmCapture,    MainControls::loadCapture,   MainControls::fuelPressCapture,
    MainControls::tpsCapture,    MainControls::oilCapture,    MainControls::flexCapture,
    MainControls::afrCapture,    MainControls::alarmCapture,  MainControls::outputCapture,
    MainControls::auxAirCapture, MainControls::pwmCapture,    MainControls::auxPortCapture,
    MainControls::auxInjCapture, MainControls::statusCapture, MainControls::refCapture,
    MainControls::errorsCapture,
};

// The caption mode a capture and a clear give each gauge, in capture order.
constexpr int captionModes[10] = {1, 4, 0, 1, 0, 1, 3, 3, 1, 0};

const QString heading = MainControls::captureHeading;

} // namespace

Captures::Captures(ControlPanel &panel, LinkSession &session, LiveDisplay &live,
                   StripChartModel &chart)
    : m_panel(panel), m_session(session), m_live(live), m_chart(chart)
{
}

void Captures::capture()
{
    m_panel.setText(heading, QStringLiteral("Capture (Shift to Clear)"));
    for (const auto &pair : capturePairs)
        m_panel.setText(QLatin1String(pair.capture), m_panel.text(QLatin1String(pair.live)));
    for (int i = 0; i < 10; ++i) {
        m_panel.set(MainControls::dials[i], ControlPanel::Prop::CaptionMode, captionModes[i]);
        m_panel.set(MainControls::dials[i], ControlPanel::Prop::Caption,
                    m_live.dialReading(i).caption);
    }
}

void Captures::clear()
{
    for (const char *name : clearOrder)
        m_panel.setText(QLatin1String(name), QString());
    m_panel.setText(heading, QString());
    for (int i = 0; i < 10; ++i) {
        m_panel.set(MainControls::dials[i], ControlPanel::Prop::CaptionMode, captionModes[i]);
        m_panel.set(MainControls::dials[i], ControlPanel::Prop::Caption, QString());
    }
}

void Captures::cursorMoved(int sample)
{
    m_chart.setLegend(9, formatMask(m_chart.valueAt(0, sample), u"#0.00"));
    const QString type = m_session.receiver().screenType();
    if (type == u"T" || type == u"t")
        m_chart.setLegend(10, formatMask(m_chart.valueAt(1, sample), u"#0.00"));
    m_panel.focus(MainControls::keyPressed);
}

void Captures::chartReleased()
{
    m_panel.focus(MainControls::keyPressed);
}

bool Captures::stripHeld() const
{
    return m_chart.mouseDown();
}
