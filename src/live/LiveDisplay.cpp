#include "LiveDisplay.h"

#include "common/ControlPanel.h"
#include "common/MainControls.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "Conversions.h"
#include "DataDecoder.h"
#include "StripChartModel.h"

using namespace PageModel;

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
    m_listener->screenDecoded();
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
    // Nothing of the last session's screens carries over to the next one.
    m_pageName.clear();
    m_lcdValue.clear();
    m_modeText.clear();
    m_progMode = false;
    m_previousValuesValid = false;
    m_previousTitle.clear();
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
    if (!m_listener->quickLogActive()) {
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
    if (!receiver.pageRedrawPending())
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
    receiver.markPageDrawn();
}

void LiveDisplay::chooseLoadLabels()
{
    const QString letter = m_session.receiver().screenType();
    const bool byThrottle = letter == u"Z" || letter == u"T";
    m_loadLabels.choose(m_session.receiver().ecuTypeLetter(), m_values.mapSensorType(), byThrottle);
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
    return LiveReadouts::dialReading(dial, m_values);
}

LiveDisplay::DialReading LiveDisplay::dialReading(const QString &name) const
{
    for (int i = 0; i < 10; ++i)
        if (name == QLatin1String(dialNames[i]))
            return dialReading(i);
    return {0, QString()};
}

void LiveDisplay::showLiveData()
{
    if (!m_windowActive)
        return;
    m_readouts.show(m_values);
    if (m_listener->quickLogActive())
        m_listener->quickLogRecord();
}
