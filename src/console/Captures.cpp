#include "Captures.h"

#include "common/ControlPanel.h"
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
    {"REF_Point_Label", "REF_Capture"}, {"RPM_label", "RPM_Capture"},
    {"LOAD_Label", "LOAD_Capture"},     {"FueLp_Label", "FUELp_Capture"},
    {"TPS_Label", "TPS_Capture"},       {"OIL_Label", "OIL_Capture"},
    {"FleX_Label", "FleX_Capture"},     {"AFR_LABEL", "AFR_Capture"},
    {"Alarms_Label", "Alarm_Capture"},  {"AUXair_Label", "AUXair_Capture"},
    {"PWM_Label", "PWM_Capture"},       {"AuxPORT_label", "AUXport_Capture"},
    {"AuxINJ_label", "AUXinj_Capture"}, {"Current_Status", "Status_Capture"},
    {"Errors_Label", "ERRORS_Capture"},
};

// The order a clear empties the capture labels in (OUTput_Capture is only ever emptied).
constexpr const char *clearOrder[] = {
    "RPM_Capture",    "LOAD_Capture",   "FUELp_Capture", "TPS_Capture",
    "OIL_Capture",    "FleX_Capture",   "AFR_Capture",   "Alarm_Capture",
    "OUTput_Capture", "AUXair_Capture", "PWM_Capture",   "AUXport_Capture",
    "AUXinj_Capture", "Status_Capture", "REF_Capture",   "ERRORS_Capture",
};

// The gauges in capture order with the caption mode a capture and a clear give them.
constexpr struct
{
    const char *dial;
    int captionMode;
} captureGauges[] = {
    {"Car5", 1}, {"Car7", 4}, {"Car3", 0}, {"Car2", 1},  {"Car4", 0},
    {"Car6", 1}, {"Car8", 3}, {"Car9", 3}, {"Car10", 1}, {"Car11", 0},
};

const QString heading = QStringLiteral("CAPTure_Label");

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
    for (const auto &gauge : captureGauges) {
        const QString dial = QLatin1String(gauge.dial);
        m_panel.set(dial, ControlPanel::Prop::CaptionMode, gauge.captionMode);
        m_panel.set(dial, ControlPanel::Prop::Caption, m_live.dialReading(dial).caption);
    }
}

void Captures::clear()
{
    for (const char *name : clearOrder)
        m_panel.setText(QLatin1String(name), QString());
    m_panel.setText(heading, QString());
    for (const auto &gauge : captureGauges) {
        const QString dial = QLatin1String(gauge.dial);
        m_panel.set(dial, ControlPanel::Prop::CaptionMode, gauge.captionMode);
        m_panel.set(dial, ControlPanel::Prop::Caption, QString());
    }
}

void Captures::cursorMoved(int sample)
{
    m_chart.setLegend(9, formatMask(m_chart.valueAt(0, sample), u"#0.00"));
    const QString type = m_session.receiver().screenType();
    if (type == u"T" || type == u"t")
        m_chart.setLegend(10, formatMask(m_chart.valueAt(1, sample), u"#0.00"));
    m_panel.focus(QStringLiteral("Key_Pressed"));
}

void Captures::chartReleased()
{
    m_panel.focus(QStringLiteral("Key_Pressed"));
}

bool Captures::stripHeld() const
{
    return m_chart.mouseDown();
}
