#include "LiveDisplay.h"

#include "common/ControlPanel.h"
#include "common/MainControls.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "Conversions.h"
#include "DataDecoder.h"
#include "StripChartModel.h"

using namespace PageModel;

namespace {

const QString degreeC = QString(TextCodec::degreeSign) + QStringLiteral(" C");

} // namespace

LiveDisplay::LiveDisplay(ControlPanel &panel, LinkSession &session, StripChartModel &chart)
    : m_panel(panel), m_session(session), m_chart(chart)
{
    for (int i = 1; i <= 16; ++i) {
        m_refs[i] = m_panel.handle(MainControls::refValue(i));
        m_points[i] = m_panel.handle(MainControls::refSite(i));
        m_current[i] = m_panel.handle(MainControls::refMarker(i));
    }
    m_lcd1 = h(MainControls::displayLine1);
    m_lcd2 = h(MainControls::displayLine2);
    m_output = h(MainControls::programmerDisplay);
    m_status = h(MainControls::currentStatus);
    m_rawScreen = h(MainControls::rawScreen);
    m_refsFrame = h(MainControls::refPointsFrame);
    m_table1 = h(MainControls::table);
    m_table2 = h(MainControls::tableSpare);
    const char *labels[] = {
        MainControls::rpmLabel, MainControls::loadLabel,      MainControls::oilLabel,
        MainControls::tpsLabel, MainControls::fuelPressLabel, MainControls::flexLabel,
        MainControls::afrLabel, MainControls::alarmsLabel,    MainControls::pageLabel,
        MainControls::refLabel, MainControls::auxPortLabel,   MainControls::auxInjLabel,
        MainControls::pwmLabel, MainControls::auxAirLabel};
    for (int i = 0; i < 14; ++i)
        m_labels[i] = h(labels[i]);
    const char *onOff[] = {MainControls::auxInputLabel, MainControls::auxOutputLabel,
                           MainControls::fanLabel, MainControls::auxInput2Label,
                           MainControls::memoryLabel};
    for (int i = 0; i < 5; ++i)
        m_onOff[i] = h(onOff[i]);
    const char *faults[] = {MainControls::mapSensorError, MainControls::rpmSensorError,
                            MainControls::tpsSensorError, MainControls::waterSensorError,
                            MainControls::airSensorError, MainControls::batteryError,
                            MainControls::tpsCalError};
    for (int i = 0; i < 7; ++i)
        m_faults[i] = h(faults[i]);
    m_runningLabel = h(MainControls::runningRefLabel);
    m_ecuLabel = h(MainControls::ecuLabel);
    m_errorsLabel = h(MainControls::errorsLabel);
    m_afrDisplay = h(MainControls::afrDisplay);
    m_tpsBar = h(MainControls::tpsBar);
    for (int i = 0; i < 10; ++i)
        m_dials[i] = h(dialNames[i]);
}

ControlPanel::Handle LiveDisplay::h(const char *name)
{
    return m_panel.handle(QLatin1String(name));
}

QString LiveDisplay::screenText(int position, int length) const
{
    return m_session.receiver().lastScreen().mid(position - 1, length);
}

bool LiveDisplay::displayScreen()
{
    showScreenHeader();
    decodeDataFields(m_session.receiver().lastScreen(), m_values);
    if (m_refsFrame->visible) {
        if (!showRunningMarker() || !showSelectedPoint())
            return false;
    }
    showPage();
    if (!echoEditedValue())
        return false;
    m_listener->pageShown();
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
    m_panel.setText(m_lcd1, screenText(5, 16));
    m_panel.setText(m_lcd2, screenText(21, 16));
    // The status decoded from the previous screen: the decode comes after the header.
    m_panel.setText(m_status, m_values.statusText);
    if (m_rawScreen->visible)
        m_panel.setText(m_rawScreen, receiver.lastScreen());
}

bool LiveDisplay::showRunningMarker()
{
    const int running = m_values.runningRefPoint;
    if (running < 1 || running > 16)
        return false;
    if (m_current[running]->text != u">") {
        m_panel.setText(m_current[running], QStringLiteral(">"));
        m_panel.set(m_current[running], ControlPanel::Prop::Opaque, true);
    }
    for (int i = 1; i <= 16; ++i) {
        if (i != running && !m_current[i]->text.isEmpty()) {
            m_panel.setText(m_current[i], QString());
            m_panel.set(m_current[i], ControlPanel::Prop::Opaque, false);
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
    m_panel.setBack(m_refs[selected], m_progMode ? Colors::red : Colors::blue);
    m_panel.setFore(m_refs[selected], Colors::white);
    for (int i = 1; i <= 16; ++i) {
        if (i != selected && !ControlPanel::hasBack(m_refs[i], Colors::white)) {
            m_panel.setBack(m_refs[i], Colors::white);
            m_panel.setFore(m_refs[i], Colors::blue);
        }
    }
    if (!m_chart.mouseDown() && m_chart.cursor() != selected) {
        m_chart.setCursor(selected);
        m_listener->selectedPointMoved(selected);
    }
    return true;
}

void LiveDisplay::setModeColours(Rgb colour)
{
    for (Handle control : {m_lcd1, m_lcd2, m_output, m_table1, m_table2})
        m_panel.setBack(control, colour);
    m_chart.setBackground(ControlPanel::pack(colour));
}

void LiveDisplay::showPage()
{
    m_progMode = m_modeText == u"PG";
    const bool lcdBlue = ControlPanel::hasBack(m_lcd1, Colors::blue);
    if (!m_session.quickLogActive()) {
        if (m_progMode && lcdBlue)
            setModeColours(Colors::red);
        else if (!m_progMode && ControlPanel::hasBack(m_lcd1, Colors::red))
            setModeColours(Colors::blue);
    } else {
        const Rgb next = lcdBlue ? Colors::red : Colors::blue;
        for (Handle control : {m_lcd1, m_lcd2, m_output})
            m_panel.setBack(control, next);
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
        show(MainControls::helpFrame, false);
        show(MainControls::table, false);
        show(MainControls::tableSpare, false);
        show(MainControls::mapChart, false);
        show(MainControls::refPointsFrame, true);
        break;
    case Layout::LoadSites:
        show(MainControls::helpFrame, false);
        show(MainControls::mapChart, false);
        show(MainControls::refPointsFrame, true);
        chooseLoadLabels();
        break;
    case Layout::LoadTable:
        show(MainControls::table, false);
        show(MainControls::tableSpare, false);
        show(MainControls::mapChart, false);
        show(MainControls::refPointsFrame, true);
        chooseLoadLabels();
        break;
    case Layout::Setup:
        m_loadLabels.invalidate();
        showNumberedLayout();
        break;
    case Layout::Numbered:
        showNumberedLayout();
        break;
    case Layout::Main:
        m_loadLabels.invalidate();
        [[fallthrough]];
    case Layout::Data:
        show(MainControls::refPointsFrame, false);
        show(MainControls::table, false);
        show(MainControls::tableSpare, false);
        show(MainControls::mapChart, false);
        show(MainControls::help1, true);
        show(MainControls::helpFrame, true);
        clearREFLabels();
        break;
    case Layout::Table:
        show(MainControls::table, true);
        show(MainControls::refPointsFrame, false);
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
    m_panel.setVisible(MainControls::helpFrame, true);
    m_panel.setVisible(MainControls::refPointsFrame, true);
    for (const char *name : {MainControls::table, MainControls::tableSpare, MainControls::mapChart})
        m_panel.setVisible(QLatin1String(name), false);
    m_chart.clear();
    showSiteLabels(siteLabels(Sites::Numbered, 0, {}));
    m_previousValuesValid = false;
}

void LiveDisplay::showSiteLabels(const QStringList &labels)
{
    for (int i = 1; i <= 16; ++i)
        m_panel.setText(m_points[i], labels.value(i - 1));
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
            m_panel.setText(m_refs[i], fieldLabel(format, ref, i));
        return;
    }
    m_chart.clear();
    m_chart.setSamplePosition(1);
    for (int i = 1; i <= 16; ++i) {
        const QString label = fieldLabel(format, ref, i);
        double previous = 0;
        if (format == Format::Split && m_previousValuesValid)
            previous = numberOfText(m_refs[i]->text);
        m_panel.setText(m_refs[i], label);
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
    if (numberOfText(m_lcdValue) == numberOfText(m_refs[selected]->text))
        return true;
    const QString letter = m_session.receiver().screenType();
    const Echo echo = echoFor(letter.isEmpty() ? QChar() : letter.at(0));
    if (echo == Echo::None)
        return true;
    m_panel.setText(m_refs[selected],
                    echo == Echo::Degrees ? m_lcdValue + TextCodec::degreeSign : m_lcdValue);
    redrawChartFromLabels();
    return true;
}

void LiveDisplay::redrawChartFromLabels()
{
    m_chart.clear();
    m_chart.setSamplePosition(1);
    for (int i = 1; i <= 16; ++i) {
        const double value = numberOfText(m_refs[i]->text);
        m_chart.addSample(0, value);
        m_chart.addMarker(value);
    }
    m_listener->selectedPointMoved(m_values.selectedRefPoint);
}

void LiveDisplay::clearREFLabels()
{
    for (int i = 1; i <= 16; ++i) {
        m_panel.setText(m_refs[i], QString());
        m_panel.setFore(m_refs[i], Colors::blue);
    }
}

void LiveDisplay::rpmDialClicked()
{
    const bool extended = !m_loadLabels.extendedScale();
    m_loadLabels.setExtendedScale(extended);
    m_loadLabels.invalidate();
    m_panel.setText(MainControls::refLegend, extended ? QStringLiteral("55psi") : QString());
}

LiveDisplay::DialReading LiveDisplay::dialReading(int dial) const
{
    const LiveValues &v = m_values;
    switch (dial) {
    case 0:
        return {v.rpm / 1000.0, v.rpmText};
    case 1:
        return {double(v.load), v.loadText};
    case 2:
        return {double(v.water), v.waterText + degreeC};
    case 3:
        return {double(v.air), v.airText + degreeC};
    case 4:
        return {numberOfText(v.batteryText), v.batteryText + u'v'};
    case 5:
        return {double(v.timing), v.timingText + TextCodec::degreeSign};
    case 6:
        return {numberOfText(v.injText), v.injText};
    case 7:
        return {numberOfText(v.auxInjText), v.auxInjText};
    case 8:
        return {numberOfText(v.oilText), v.oilText};
    case 9:
        return {numberOfText(v.fuelPressText), v.fuelPressText};
    default:
        return {0, QString()};
    }
}

LiveDisplay::DialReading LiveDisplay::dialReading(const QString &name) const
{
    for (int i = 0; i < 10; ++i)
        if (name == QLatin1String(dialNames[i]))
            return dialReading(i);
    return {0, QString()};
}

void LiveDisplay::setDial(Handle dial, const DialReading &reading)
{
    // A captured caption stays until the value changes.
    if (dial->has(ControlPanel::Prop::Value) && dial->value == reading.value)
        return;
    m_panel.setNumber(dial, ControlPanel::Prop::Value, reading.value);
    m_panel.set(dial, ControlPanel::Prop::CaptionMode, 2);
    m_panel.set(dial, ControlPanel::Prop::Caption, reading.caption);
}

void LiveDisplay::setDialAlarm(Handle dial, bool alarm)
{
    m_panel.setBack(dial, alarm ? Colors::red : Colors::darkGrey);
}

void LiveDisplay::showLiveData()
{
    if (!m_windowActive)
        return;
    LiveValues &v = m_values;
    const QString texts[14] = {
        v.rpmText,       v.loadText,     v.oilText,     v.tpsText + QStringLiteral(" %"),
        v.fuelPressText, v.flexText,     v.afrText,     v.alarmsText,
        v.pageText,      v.refPointText, v.auxPortText, v.auxInjText,
        v.pwmText,       v.auxAirText};
    for (int i = 0; i < 14; ++i)
        m_panel.setText(m_labels[i], texts[i]);
    m_panel.setText(m_runningLabel, QString::number(v.runningRefPoint));

    const auto onOff = [](bool on) { return on ? QStringLiteral("ON") : QString(); };
    m_panel.setText(m_onOff[0], onOff(v.auxInOn));
    m_panel.setText(m_onOff[1], onOff(v.auxOutOn));
    m_panel.setText(m_onOff[2], onOff(v.fanOn));
    m_panel.setText(m_onOff[3], onOff(v.statusBits & 8));
    m_panel.setText(m_onOff[4], (v.statusBits & 16) ? QStringLiteral("Program 2")
                                                    : QStringLiteral("Program 1"));

    const auto fault = [](bool bad) {
        return bad ? QStringLiteral("Error") : QStringLiteral("OK...");
    };
    for (int bit = 0; bit < 6; ++bit)
        m_panel.setText(m_faults[bit], fault(v.errorBits & (1 << bit)));
    m_panel.setText(m_faults[6], fault(v.tpsCal));

    m_panel.setText(m_ecuLabel, v.halfRate() ? v.ecuType + QStringLiteral(" - Inj/2") : v.ecuType);

    setDialAlarm(m_dials[0], v.alarmBits & 32);
    setDialAlarm(m_dials[1], v.outputBits & 16);
    setDialAlarm(m_dials[2], v.alarmBits & 2);
    for (int i = 0; i < 10; ++i)
        setDial(m_dials[i], dialReading(i));

    const double afr = numberOfText(v.afrText);
    if (!m_afrDisplay->has(ControlPanel::Prop::Value) || m_afrDisplay->value != afr) {
        m_panel.setNumber(m_afrDisplay, ControlPanel::Prop::Value, afr);
        m_panel.setText(m_afrDisplay, v.afrText);
    }
    Conversions::afrBand(v.afrText);

    m_panel.setText(m_errorsLabel, v.errorBits == 64 ? QStringLiteral("Ok") : v.errorText);
    m_panel.setNumber(m_tpsBar, ControlPanel::Prop::Value, v.tpsCal ? 0 : v.tps / 5 + 1);

    static constexpr struct
    {
        double top, upper, lower;
    } rpmScales[] = {{9, 8, 7}, {12, 11, 10}, {10, 9, 8}, {8, 7, 6.5}},
      loadScales[] = {{20, 15, 10}, {30, 25, 20}, {40, 35, 30}, {15, 10, 5}};
    const auto scale = [this](Handle dial, double top, double upper, double lower) {
        m_panel.setNumber(dial, ControlPanel::Prop::ScaleTop, top);
        m_panel.setNumber(dial, ControlPanel::Prop::UpperMark, upper);
        m_panel.setNumber(dial, ControlPanel::Prop::LowerMark, lower);
    };
    const auto &r = rpmScales[v.rpmRange() / 4];
    scale(m_dials[0], r.top, r.upper, r.lower);
    const auto &l = loadScales[v.mapSensorType()];
    scale(m_dials[1], l.top, l.upper, l.lower);

    const bool extraDials = v.ecuType == u"4" || v.ecuType == u"A";
    m_panel.setVisible(m_dials[8], extraDials);
    m_panel.setVisible(m_dials[9], extraDials);

    if (m_session.quickLogActive())
        m_listener->quickLogRecord();
}
