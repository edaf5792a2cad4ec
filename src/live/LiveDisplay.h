#pragma once

#include "common/Colors.h"
#include "common/ControlPanel.h"
#include "common/MainControls.h"
#include "link/LinkSession.h"
#include "LiveReadouts.h"
#include "LiveValues.h"
#include "LoadLabels.h"
#include "PageModel.h"

class ControlPanel;
class StripChartModel;

// What the features above the live display do as it shows a screen; the terminal carries these
// out.
class LiveDisplayListener
{
public:
    virtual ~LiveDisplayListener() = default;
    // The selected REF point moved the chart's cursor (the captures' readout).
    virtual void selectedPointMoved(int /*sample*/) {}
    // The page was drawn: the table view's live cell markers follow.
    virtual void pageShown() {}
    // Whether the quick data log runs (the display chain records for it and flashes).
    virtual bool quickLogActive() const { return false; }
    // The live data was shown while the quick data log runs: one record.
    virtual void quickLogRecord() {}
    // A complete screen's data fields were decoded into the live values.
    virtual void screenDecoded() {}
};

// The live-data layer of the main window: for every complete screen it shows the header and
// the programmer display, decodes the data fields into the live values, marks the running and
// selected REF points, draws the page (site labels, values, the strip chart as the page's
// curve), echoes an edited value and shows the live values on labels and dials. Controls are
// written only when their content changes, and the live values only while the main window is
// the active window.
class LiveDisplay : public ScreenConsumer
{
public:
    LiveDisplay(ControlPanel &panel, LinkSession &session, StripChartModel &chart);

    const LiveValues &values() const { return m_values; }
    LiveValues &values() { return m_values; }
    LoadLabels &loadLabels() { return m_loadLabels; }

    bool windowActive() const { return m_windowActive; }
    void setWindowActive(bool active) { m_windowActive = active; }
    bool progMode() const { return m_progMode; }

    // Who hears of the display chain's steps (none until one is set).
    void setListener(LiveDisplayListener *listener) { m_listener = listener ? listener : &m_none; }

    // ScreenConsumer
    bool displayScreen() override;
    int configByte() const override { return m_values.configByte; }
    void resetDecodedValues() override;
    // The session ended: the 55 psi scale off and the REF labels blank.
    void showDisconnectedLayout();

    // The display chain's steps, in their order.
    void showScreenHeader();
    bool showRunningMarker();
    bool showSelectedPoint();
    void showPage();
    bool echoEditedValue();
    void showLiveData();

    void clearREFLabels();
    // The load-site labels for the ECU, its MAP sensor and the screen type (kept while valid).
    void chooseLoadLabels();

    // The ten gauge dials, in the order captures take them, and what each shows now.
    static constexpr const char *const *dialNames = MainControls::dials;
    using DialReading = LiveReadouts::DialReading;
    DialReading dialReading(int dial) const;
    DialReading dialReading(const QString &name) const;
    // A click on the RPM dial switches the 55 psi load labels.
    void rpmDialClicked();

private:
    QString screenText(int position, int length) const;
    void showNumberedLayout();
    void showSiteLabels(const QStringList &labels);
    void showLegends(PageModel::Sites sites);
    void showScale(PageModel::Scale scale);
    void drawValues(PageModel::Format format);
    void redrawChartFromLabels();
    using Handle = ControlPanel::Handle;
    void setModeColours(Rgb colour);
    Handle h(const char *name);

    ControlPanel &m_panel;
    // The controls written for every screen, looked up once.
    Handle m_refs[17] = {};
    Handle m_points[17] = {};
    Handle m_current[17] = {};
    Handle m_lcd1, m_lcd2, m_output, m_status, m_rawScreen, m_refsFrame, m_table1, m_table2;
    LiveReadouts m_readouts{m_panel};
    LinkSession &m_session;
    StripChartModel &m_chart;
    LiveDisplayListener m_none;
    LiveDisplayListener *m_listener = &m_none;
    LiveValues m_values;
    LoadLabels m_loadLabels;
    bool m_windowActive = true;
    bool m_progMode = false;
    bool m_previousValuesValid = false;
    QString m_previousTitle;
    QString m_pageName;
    QString m_lcdValue;
    QString m_modeText;
};
