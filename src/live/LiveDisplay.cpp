#include "LiveDisplay.h"

#include "Conversions.h"
#include "DataDecoder.h"
#include "StripChartModel.h"
#include "common/ControlPanel.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"

using namespace PageModel;

namespace {

QString refs(int i)
{
    return QStringLiteral("REFS_%1").arg(i);
}

QString points(int i)
{
    return QStringLiteral("points_%1").arg(i);
}

QString current(int i)
{
    return QStringLiteral("current_%1").arg(i);
}

uint packed(Rgb c)
{
    return uint((c.red << 16) | (c.green << 8) | c.blue);
}

const QString degreeC = QString(TextCodec::degreeSign) + QStringLiteral(" C");

} // namespace

LiveDisplay::LiveDisplay(ControlPanel &panel, LinkSession &session, StripChartModel &chart)
    : m_panel(panel), m_session(session), m_chart(chart)
{
}

QString LiveDisplay::screenText(int position, int length) const
{
    return m_session.receiver().lastScreen().mid(position - 1, length);
}

bool LiveDisplay::displayScreen()
{
    showScreenHeader();
    decodeDataFields(m_session.receiver().lastScreen(), m_values);
    if (m_panel.isVisible(QStringLiteral("REFs_Frame"))) {
        if (!showRunningMarker() || !showSelectedPoint())
            return false;
    }
    showPage();
    if (!echoEditedValue())
        return false;
    if (tableRefresh)
        tableRefresh();
    showLiveData();
    return true;
}

void LiveDisplay::resetDecodedValues()
{
    m_values.blank();
    m_loadLabels.invalidate();
}

void LiveDisplay::showDisconnectedLayout()
{
    m_loadLabels.setExtendedScale(false);
    clearREFLabels();
}

void LiveDisplay::showScreenHeader()
{
    const ScreenReceiver &receiver = m_session.receiver();
    m_pageName = screenText(5, 5);
    m_modeText = screenText(27, 2);
    m_lcdValue = screenText(16, 5);
    m_panel.setText(QStringLiteral("LCD_1"), screenText(5, 16));
    m_panel.setText(QStringLiteral("LCD_2"), screenText(21, 16));
    // The status decoded from the previous screen: the decode comes after the header.
    m_panel.setText(QStringLiteral("Current_Status"), m_values.statusText);
    if (m_panel.isVisible(QStringLiteral("BuFFer_Out")))
        m_panel.setText(QStringLiteral("BuFFer_Out"), receiver.lastScreen());
}

bool LiveDisplay::showRunningMarker()
{
    const int running = m_values.runningRefPoint;
    if (running < 1 || running > 16)
        return false;
    if (m_panel.text(current(running)) != u">") {
        m_panel.setText(current(running), QStringLiteral(">"));
        m_panel.set(current(running), ControlPanel::Prop::Opaque, true);
    }
    for (int i = 1; i <= 16; ++i) {
        if (i != running && !m_panel.text(current(i)).isEmpty()) {
            m_panel.setText(current(i), QString());
            m_panel.set(current(i), ControlPanel::Prop::Opaque, false);
        }
    }
    return true;
}

bool LiveDisplay::showSelectedPoint()
{
    m_progMode = m_modeText == u"PG";
    const int selected = m_values.selectedRefPoint;
    if (selected < 1 || selected > 16)
        return false;
    m_panel.setBack(refs(selected), m_progMode ? Colors::red : Colors::blue);
    m_panel.setFore(refs(selected), Colors::white);
    for (int i = 1; i <= 16; ++i) {
        if (i != selected && !m_panel.hasBack(refs(i), Colors::white)) {
            m_panel.setBack(refs(i), Colors::white);
            m_panel.setFore(refs(i), Colors::blue);
        }
    }
    if (!m_chart.mouseDown() && m_chart.cursor() != selected) {
        m_chart.setCursor(selected);
        if (cursorMovedHandler)
            cursorMovedHandler(selected);
    }
    return true;
}

void LiveDisplay::setModeColours(Rgb colour)
{
    for (const char *name : {"LCD_1", "LCD_2", "OutPut1", "TABLE_LOAD1", "TABLE_LOAD2"})
        m_panel.setBack(QLatin1String(name), colour);
    m_chart.setBackground(packed(colour));
}

void LiveDisplay::showPage()
{
    m_progMode = m_modeText == u"PG";
    const bool lcdBlue = m_panel.hasBack(QStringLiteral("LCD_1"), Colors::blue);
    if (!m_session.quickLogActive()) {
        if (m_progMode && lcdBlue)
            setModeColours(Colors::red);
        else if (!m_progMode && m_panel.hasBack(QStringLiteral("LCD_1"), Colors::red))
            setModeColours(Colors::blue);
    } else {
        const Rgb next = lcdBlue ? Colors::red : Colors::blue;
        for (const char *name : {"LCD_1", "LCD_2", "OutPut1"})
            m_panel.setBack(QLatin1String(name), next);
    }

    ScreenReceiver &receiver = m_session.receiver();
    if (receiver.refHandled)
        return;
    const QString letter = receiver.screenType();
    const Page page = pageFor(letter.isEmpty() ? QChar() : letter.at(0));
    const auto show = [this](const char *name, bool visible) {
        m_panel.setVisible(QLatin1String(name), visible);
    };
    switch (page.layout) {
    case Layout::Sites:
        show("Frame1", false);
        show("TABLE_LOAD1", false);
        show("TABLE_LOAD2", false);
        show("MSChart1", false);
        show("REFs_Frame", true);
        break;
    case Layout::LoadSites:
        show("Frame1", false);
        show("MSChart1", false);
        show("REFs_Frame", true);
        chooseLoadLabels();
        break;
    case Layout::LoadTable:
        show("TABLE_LOAD1", false);
        show("TABLE_LOAD2", false);
        show("MSChart1", false);
        show("REFs_Frame", true);
        chooseLoadLabels();
        break;
    case Layout::Setup:
        m_loadLabels.invalidate();
        showNumberedLayout();
        break;
    case Layout::Numbered: showNumberedLayout(); break;
    case Layout::Main:
        m_loadLabels.invalidate();
        [[fallthrough]];
    case Layout::Data:
        show("REFs_Frame", false);
        show("TABLE_LOAD1", false);
        show("TABLE_LOAD2", false);
        show("MSChart1", false);
        show("HELP_Label1", true);
        show("Frame1", true);
        clearREFLabels();
        break;
    case Layout::Table:
        show("TABLE_LOAD1", true);
        show("REFs_Frame", false);
        m_loadLabels.invalidate();
        break;
    }
    if (page.sites != Sites::None && page.sites != Sites::Numbered) {
        showSiteLabels(siteLabels(page.sites, m_values.rpmRange(), m_loadLabels.labels()));
        showLegends(page.sites);
    }
    showScale(page.scale);
    drawValues(page.format);
    receiver.refHandled = true;
}

void LiveDisplay::chooseLoadLabels()
{
    const QString letter = m_session.receiver().screenType();
    const bool byThrottle = letter == u"Z" || letter == u"T";
    const QString type = m_session.receiver().ecuType;
    m_loadLabels.choose(type.isEmpty() ? QChar() : type.at(0), m_values.mapSensorType(),
                        byThrottle);
}

void LiveDisplay::showNumberedLayout()
{
    m_panel.setVisible(QStringLiteral("Frame1"), true);
    m_panel.setVisible(QStringLiteral("REFs_Frame"), true);
    for (const char *name : {"TABLE_LOAD1", "TABLE_LOAD2", "MSChart1"})
        m_panel.setVisible(QLatin1String(name), false);
    m_chart.clear();
    showSiteLabels(siteLabels(Sites::Numbered, 0, {}));
    m_previousValuesValid = false;
}

void LiveDisplay::showSiteLabels(const QStringList &labels)
{
    for (int i = 1; i <= 16; ++i)
        m_panel.setText(points(i), labels.value(i - 1));
}

void LiveDisplay::showLegends(Sites sites)
{
    const Legends legends = legendsFor(sites, m_values.rpmRange(), m_loadLabels.labels());
    if (sites == Sites::Rpm) {
        // The display cuts these two names short.
        if (m_pageName == u"RPMwo")
            m_pageName = QStringLiteral("RPMwot");
        else if (m_pageName == u"RPMcr")
            m_pageName = QStringLiteral("RPMcrs");
    }
    if (sites == Sites::Load)
        m_previousTitle = m_chart.legend(8);
    m_chart.setLegend(8, m_pageName + legends.suffix);
    m_chart.setLegend(11, legends.axisName);
    for (int i = 0; i < 8; ++i)
        m_chart.setLegend(i, legends.ticks.value(i));
}

void LiveDisplay::showScale(Scale scale)
{
    if (scale == Scale::None)
        return;
    const ScaleSet set = scaleFor(scale);
    m_chart.setLegend(9, QString());
    m_chart.setLegend(10, QString());
    m_chart.setLegend(12, set.unit);
    m_chart.setScale(set.top, set.bottom, set.upper, set.lower);
}

void LiveDisplay::drawValues(Format format)
{
    if (format == Format::None)
        return;
    const QString &ref = m_session.receiver().refText();
    if (format == Format::Wide) {
        for (int i = 1; i <= 16; ++i)
            m_panel.setText(refs(i), fieldLabel(format, ref, i));
        return;
    }
    m_chart.clear();
    m_chart.setSamplePosition(1);
    for (int i = 1; i <= 16; ++i) {
        const QString label = fieldLabel(format, ref, i);
        double previous = 0;
        if (format == Format::Split && m_previousValuesValid)
            previous = numberOfText(m_panel.text(refs(i)));
        m_panel.setText(refs(i), label);
        const double value = numberOfText(label);
        m_chart.addSample(0, value);
        m_chart.addMarker(value);
        if (format == Format::Split)
            m_chart.addSample(1, previous);
    }
    if (format == Format::Split) {
        m_previousValuesValid = true;
        m_chart.setLegend(10, m_previousTitle);
    } else {
        m_previousValuesValid = false;
    }
}

bool LiveDisplay::echoEditedValue()
{
    if (!m_progMode)
        return true;
    const int selected = m_values.selectedRefPoint;
    if (selected < 1 || selected > 16)
        return false;
    if (numberOfText(m_lcdValue) == numberOfText(m_panel.text(refs(selected))))
        return true;
    const QString letter = m_session.receiver().screenType();
    const Echo echo = echoFor(letter.isEmpty() ? QChar() : letter.at(0));
    if (echo == Echo::None)
        return true;
    m_panel.setText(refs(selected),
                    echo == Echo::Degrees ? m_lcdValue + TextCodec::degreeSign : m_lcdValue);
    redrawChartFromLabels();
    return true;
}

void LiveDisplay::redrawChartFromLabels()
{
    m_chart.clear();
    m_chart.setSamplePosition(1);
    for (int i = 1; i <= 16; ++i) {
        const double value = numberOfText(m_panel.text(refs(i)));
        m_chart.addSample(0, value);
        m_chart.addMarker(value);
    }
    if (cursorMovedHandler)
        cursorMovedHandler(m_values.selectedRefPoint);
}

void LiveDisplay::clearREFLabels()
{
    for (int i = 1; i <= 16; ++i) {
        m_panel.setText(refs(i), QString());
        m_panel.setFore(refs(i), Colors::blue);
    }
}

void LiveDisplay::rpmDialClicked()
{
    const bool extended = !m_loadLabels.extendedScale();
    m_loadLabels.setExtendedScale(extended);
    m_loadLabels.invalidate();
    m_panel.setText(QStringLiteral("Label_refs"), extended ? QStringLiteral("55psi") : QString());
}

void LiveDisplay::setDial(const char *dial, double value, const QString &caption)
{
    const QString name = QLatin1String(dial);
    const QVariant now = m_panel.get(name, ControlPanel::Prop::Value);
    if (now.isValid() && now.toDouble() == value)
        return;
    m_panel.set(name, ControlPanel::Prop::Value, value);
    m_panel.set(name, ControlPanel::Prop::CaptionMode, 2);
    m_panel.set(name, ControlPanel::Prop::Caption, caption);
}

void LiveDisplay::setDialAlarm(const char *dial, bool alarm)
{
    m_panel.setBack(QLatin1String(dial), alarm ? Colors::red : Colors::darkGrey);
}

void LiveDisplay::showLiveData()
{
    if (!m_windowActive)
        return;
    LiveValues &v = m_values;
    const struct
    {
        const char *label;
        QString text;
    } labels[] = {{"RPM_label", v.rpmText},         {"LOAD_Label", v.loadText},
                  {"OIL_Label", v.oilText},         {"TPS_Label", v.tpsText + QStringLiteral(" %")},
                  {"FueLp_Label", v.fuelPressText}, {"FleX_Label", v.flexText},
                  {"AFR_LABEL", v.afrText},         {"Alarms_Label", v.alarmsText},
                  {"PAGE_Label", v.pageText},       {"REF_Label", v.refPointText},
                  {"AuxPORT_label", v.auxPortText}, {"AuxINJ_label", v.auxInjText},
                  {"PWM_Label", v.pwmText},         {"AUXair_Label", v.auxAirText}};
    for (const auto &l : labels)
        m_panel.setText(QLatin1String(l.label), l.text);
    m_panel.setText(QStringLiteral("REF_Point_Label"), QString::number(v.runningRefPoint));

    const auto onOff = [](bool on) { return on ? QStringLiteral("ON") : QString(); };
    m_panel.setText(QStringLiteral("AUXinp_label"), onOff(v.auxInOn));
    m_panel.setText(QStringLiteral("AUXout_label"), onOff(v.auxOutOn));
    m_panel.setText(QStringLiteral("FanON_Label"), onOff(v.fanOn));
    m_panel.setText(QStringLiteral("AuxLabelINP2"), onOff(v.statusBits & 8));
    m_panel.setText(QStringLiteral("MeMory_LABEL"), (v.statusBits & 16)
                                                        ? QStringLiteral("Program 2")
                                                        : QStringLiteral("Program 1"));

    const char *faults[] = {"ERROR_Map", "ERROR_Rpm", "ERROR_Tps",
                            "ERROR_Wat", "ERROR_Air", "ERROR_Bat"};
    const auto fault = [](bool bad) { return bad ? QStringLiteral("Error") : QStringLiteral("OK..."); };
    for (int bit = 0; bit < 6; ++bit)
        m_panel.setText(QLatin1String(faults[bit]), fault(v.errorBits & (1 << bit)));
    m_panel.setText(QStringLiteral("ERROR_TPScal"), fault(v.tpsCal));

    m_panel.setText(QStringLiteral("ECU_label"),
                    v.ecuType + (v.halfRate() ? QStringLiteral(" - Inj/2") : QString()));

    setDialAlarm("Car5", v.alarmBits & 32);
    setDial("Car5", v.rpm / 1000.0, v.rpmText);
    setDialAlarm("Car7", v.outputBits & 16);
    setDial("Car7", v.load, v.loadText);
    setDialAlarm("Car3", v.alarmBits & 2);
    setDial("Car3", v.water, v.waterText + degreeC);

    const double afr = numberOfText(v.afrText);
    const QVariant shown = m_panel.get(QStringLiteral("AFR_DISplay"), ControlPanel::Prop::Value);
    if (!shown.isValid() || shown.toDouble() != afr) {
        m_panel.set(QStringLiteral("AFR_DISplay"), ControlPanel::Prop::Value, afr);
        m_panel.setText(QStringLiteral("AFR_DISplay"), v.afrText);
    }
    Conversions::afrBand(v.afrText);

    m_panel.setText(QStringLiteral("Errors_Label"),
                    v.errorBits == 64 ? QStringLiteral("Ok") : v.errorText);
    setDial("Car2", v.air, v.airText + degreeC);
    setDial("Car4", numberOfText(v.batteryText), v.batteryText + u'v');
    m_panel.set(QStringLiteral("LED_TPS"), ControlPanel::Prop::Value, v.tpsCal ? 0 : v.tps / 5 + 1);
    setDial("Car6", v.timing, v.timingText + TextCodec::degreeSign);
    setDial("Car8", numberOfText(v.injText), v.injText);
    setDial("Car9", numberOfText(v.auxInjText), v.auxInjText);
    setDial("Car10", numberOfText(v.oilText), v.oilText);
    setDial("Car11", numberOfText(v.fuelPressText), v.fuelPressText);

    static constexpr struct
    {
        double top, upper, lower;
    } rpmScales[] = {{9, 8, 7}, {12, 11, 10}, {10, 9, 8}, {8, 7, 6.5}},
      loadScales[] = {{20, 15, 10}, {30, 25, 20}, {40, 35, 30}, {15, 10, 5}};
    const auto scale = [this](const char *dial, double top, double upper, double lower) {
        m_panel.set(QLatin1String(dial), ControlPanel::Prop::ScaleTop, top);
        m_panel.set(QLatin1String(dial), ControlPanel::Prop::UpperMark, upper);
        m_panel.set(QLatin1String(dial), ControlPanel::Prop::LowerMark, lower);
    };
    const auto &r = rpmScales[v.rpmRange() / 4];
    scale("Car5", r.top, r.upper, r.lower);
    const auto &l = loadScales[v.mapSensorType()];
    scale("Car7", l.top, l.upper, l.lower);

    const bool extraDials = v.ecuType == u"4" || v.ecuType == u"A";
    m_panel.setVisible(QStringLiteral("Car10"), extraDials);
    m_panel.setVisible(QStringLiteral("Car11"), extraDials);

    if (m_session.quickLogActive() && quickLogRecord)
        quickLogRecord();
}
