/*
 * Drives the main screen's live layer from each complete screen the session's receiver holds.
 * displayScreen runs a fixed chain: the header, the field decode, the REF markers (only while the
 * REF points part is shown), the page, the edited-value echo and the readouts. It tells the
 * listener after the decode, the page and the readouts. A false return from a marker or the echo
 * ends the chain for that screen. The layout, labels, legends, scale and values are redrawn only
 * after requestPageRedraw. The REF value texts kept in m_refValues also feed the chart's previous
 * curve and its redraw after an edit.
 */
#include "LiveDisplay.h"

#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "DataDecoder.h"
#include "MainLayout.h"
#include "ProgrammerDisplay.h"
#include "StripChartModel.h"

using namespace PageModel;

namespace {

constexpr uint chartRed = 0xFF0000;
constexpr uint chartBlue = 0x0000FF;

} // namespace

LiveDisplay::LiveDisplay(LinkSession &session, MainLayout &layout, ProgrammerDisplay &display,
                         StripChartModel &chart, QObject *parent)
    : QObject(parent), m_session(session), m_layout(layout), m_display(display), m_chart(chart)
{
}

bool LiveDisplay::displayScreen()
{
    showScreenHeader();
    decodeDataFields(m_session.receiver().lastScreen(), m_screen.values);
    // m_listener is never null: it falls back to m_none, whose hooks do nothing.
    m_listener->screenDecoded();
    if (m_layout.shown(MainLayout::Part::RefPoints)) {
        // An out-of-range marker or point stops here, before the page, the echo and the readouts.
        if (!showRunningMarker() || !showSelectedPoint())
            return false;
    }
    // pageShown is sent only after the echo succeeds, so the page is not announced when the echo
    // rejects the selected point.
    showPage();
    if (!echoEditedValue())
        return false;
    m_listener->pageShown();
    showLiveData();
    return true;
}

void LiveDisplay::resetDecodedValues()
{
    m_screen.values.blank();
    m_screen.header = {};
    // The next load-site page then chooses its labels afresh.
    m_loadLabels.invalidate();
    // Nothing of the last session's screens carries over to the next one.
    m_pageRedrawPending = false;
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
    const QString &screen = m_session.receiver().lastScreen();
    decodeHeader(screen, m_screen.header);
    m_display.setLines(m_screen.header.line1, m_screen.header.line2);
    // The status decoded from the previous screen: the decode comes after the header.
    m_display.setStatus(m_screen.values.statusText);
    if (m_layout.shown(MainLayout::Part::RawReadouts))
        m_display.setRawScreen(screen);
}

bool LiveDisplay::showRunningMarker()
{
    const int running = m_screen.values.runningRefPoint;
    // The range matches the 16 REF points; a missing position code decodes to -47 and is rejected
    // here.
    if (running < 1 || running > 16)
        return false;
    m_runningMarker = running;
    emit runningMarkerShown(running);
    return true;
}

bool LiveDisplay::showSelectedPoint()
{
    const int selected = m_screen.values.selectedRefPoint;
    if (selected < 1 || selected > 16)
        return false;
    m_selectedPoint = selected;
    emit selectedPointShown(selected, m_screen.header.progMode);
    // The cursor is left alone while the chart's mouse is down, and the listener hears only of
    // real moves.
    if (!m_chart.mouseDown() && m_chart.cursor() != selected) {
        m_chart.setCursor(selected);
        m_listener->selectedPointMoved(selected);
    }
    return true;
}

void LiveDisplay::showPage()
{
    // The chart background follows the table tone only when showMode returns true: red for PROG,
    // blue otherwise.
    if (m_display.showMode(m_screen.header.progMode, m_quickLogRunning))
        m_chart.setBackground(m_display.tableTone() == ProgrammerDisplay::Tone::Prog ? chartRed
                                                                                     : chartBlue);
    // Without a pending redraw, the layout parts, labels and values stay as last drawn.
    if (!m_pageRedrawPending)
        return;
    const Page page = pageFor(m_screen.header.screenType);
    using Part = MainLayout::Part;
    const auto show = [this](Part part, bool shown) { m_layout.show(part, shown); };
    switch (page.layout) {
    case Layout::Sites:
        show(Part::Help, false);
        show(Part::Table, false);
        show(Part::TableSpare, false);
        show(Part::Chart, false);
        show(Part::RefPoints, true);
        break;
    case Layout::LoadSites:
        show(Part::Help, false);
        show(Part::Chart, false);
        show(Part::RefPoints, true);
        chooseLoadLabels();
        break;
    case Layout::LoadTable:
        show(Part::Table, false);
        show(Part::TableSpare, false);
        show(Part::Chart, false);
        show(Part::RefPoints, true);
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
        // Main also drops the load labels, then shares Data's layout.
        m_loadLabels.invalidate();
        [[fallthrough]];
    case Layout::Data:
        show(Part::RefPoints, false);
        show(Part::Table, false);
        show(Part::TableSpare, false);
        show(Part::Chart, false);
        show(Part::Help1, true);
        show(Part::Help, true);
        clearREFLabels();
        break;
    case Layout::Table:
        show(Part::Table, true);
        show(Part::RefPoints, false);
        m_loadLabels.invalidate();
        break;
    }
    const int rpmRange = m_screen.values.rpmRange();
    // Numbered pages get their labels from showNumberedLayout; pages without sites keep the old
    // labels.
    if (page.sites != Sites::None && page.sites != Sites::Numbered) {
        showSiteLabels(siteLabels(page.sites, rpmRange, m_loadLabels.labels()));
        showLegends(page.sites);
    }
    // The scale comes before the values because it blanks legend 10, which drawValues sets again
    // for Split pages.
    showScale(page.scale);
    drawValues(page.format);
    // Cleared only after the full redraw, so later screens skip it until the next request.
    m_pageRedrawPending = false;
}

void LiveDisplay::chooseLoadLabels()
{
    // The link's letter and type as they stand: a loader asks while a block's screen arrives.
    const ScreenReceiver &receiver = m_session.receiver();
    const QString &letter = receiver.screenType();
    // Screen types "Z" and "T" ask for throttle-based load labels.
    const bool byThrottle = letter == u"Z" || letter == u"T";
    m_loadLabels.choose(receiver.ecuTypeLetter(), m_screen.values.mapSensorType(), byThrottle);
}

void LiveDisplay::showNumberedLayout()
{
    using Part = MainLayout::Part;
    m_layout.show(Part::Help, true);
    m_layout.show(Part::RefPoints, true);
    for (Part part : {Part::Table, Part::TableSpare, Part::Chart})
        m_layout.show(part, false);
    m_chart.clear();
    showSiteLabels(siteLabels(Sites::Numbered, 0, {}));
    // The next Split draw then plots zeros as its previous curve instead of numbered-page values.
    m_previousValuesValid = false;
}

void LiveDisplay::showSiteLabels(const QStringList &labels)
{
    for (int i = 1; i <= 16; ++i)
        m_refSites[size_t(i)] = labels.value(i - 1);
    emit refSitesChanged();
}

void LiveDisplay::showLegends(Sites sites)
{
    const Legends legends = legendsFor(sites, m_screen.values.rpmRange(), m_loadLabels.labels());
    QString pageName = m_screen.header.pageName;
    if (sites == Sites::Rpm) {
        // The display cuts these two names short.
        if (pageName == u"RPMwo")
            pageName = QStringLiteral("RPMwot");
        else if (pageName == u"RPMcr")
            pageName = QStringLiteral("RPMcrs");
    }
    // On load pages the current title is saved before it is overwritten; drawValues shows it as
    // legend 10 for the previous curve.
    if (sites == Sites::Load)
        m_previousTitle = m_chart.legend(8);
    m_chart.setLegend(8, pageName + legends.suffix);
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
    // Wide pages only fill the texts and leave the chart untouched.
    if (format == Format::Wide) {
        for (int i = 1; i <= 16; ++i)
            m_refValues[size_t(i)] = fieldLabel(format, ref, i);
        emit refValuesChanged();
        return;
    }
    m_chart.clear();
    m_chart.setSamplePosition(1);
    for (int i = 1; i <= 16; ++i) {
        QString label = fieldLabel(format, ref, i);
        double previous = 0;
        // The previous value is read from the old text before the move below overwrites it;
        // without valid previous values it stays 0.
        if (format == Format::Split && m_previousValuesValid)
            previous = numberOfText(m_refValues[size_t(i)]);
        const double value = numberOfText(label);
        m_refValues[size_t(i)] = std::move(label);
        m_chart.addSample(0, value);
        m_chart.addMarker(value);
        if (format == Format::Split)
            m_chart.addSample(1, previous);
    }
    emit refValuesChanged();
    // Only a Split draw keeps its texts as the next comparison; any other format invalidates them.
    if (format == Format::Split) {
        m_previousValuesValid = true;
        m_chart.setLegend(10, m_previousTitle);
    } else {
        m_previousValuesValid = false;
    }
}

bool LiveDisplay::echoEditedValue()
{
    const ScreenHeader &header = m_screen.header;
    if (!header.progMode)
        return true;
    const int selected = m_screen.values.selectedRefPoint;
    // In PROG mode an unusable selected point stops the chain, even though this is the echo step.
    if (selected < 1 || selected > 16)
        return false;
    // Numbers are compared rather than texts, so a stored value with a unit suffix still matches a
    // bare LCD value.
    if (numberOfText(header.lcdValue) == numberOfText(m_refValues[size_t(selected)]))
        return true;
    const Echo echo = echoFor(header.screenType);
    if (echo == Echo::None)
        return true;
    setRefValue(selected,
                echo == Echo::Degrees ? header.lcdValue + TextCodec::degreeSign : header.lcdValue);
    redrawChartFromLabels();
    return true;
}

void LiveDisplay::setRefValue(int point, const QString &text)
{
    m_refValues[size_t(point)] = text;
    emit refValueChanged(point);
}

void LiveDisplay::redrawChartFromLabels()
{
    // Only series 0 and the markers are replayed, so a Split page's previous curve is not redrawn
    // here.
    m_chart.clear();
    m_chart.setSamplePosition(1);
    for (int i = 1; i <= 16; ++i) {
        const double value = numberOfText(m_refValues[size_t(i)]);
        m_chart.addSample(0, value);
        m_chart.addMarker(value);
    }
    m_listener->selectedPointMoved(m_screen.values.selectedRefPoint);
}

void LiveDisplay::clearREFLabels()
{
    for (int i = 1; i <= 16; ++i)
        m_refValues[size_t(i)].clear();
    emit refLabelsCleared();
}

void LiveDisplay::rpmDialClicked()
{
    const bool extended = !m_loadLabels.extendedScale();
    m_loadLabels.setExtendedScale(extended);
    // Invalidating makes the next load-site page choose labels for the new scale.
    m_loadLabels.invalidate();
    emit extendedScaleChanged(extended);
}

LiveDisplay::DialReading LiveDisplay::dialReading(int dial) const
{
    return LiveReadouts::dialReading(dial, m_screen.values);
}

void LiveDisplay::showLiveData()
{
    // While the window is inactive neither the readouts nor the listener hear of the screen.
    if (!m_windowActive)
        return;
    m_readouts.show(m_screen.values);
    m_listener->liveDataShown();
}
