#pragma once

#include "link/LinkSession.h"
#include "LiveReadouts.h"
#include "LiveScreen.h"
#include "LoadLabels.h"
#include "PageModel.h"

#include <QObject>

#include <array>

class MainLayout;
class ProgrammerDisplay;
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
    // The live data was shown (the window is active): the quick data log takes its record.
    virtual void liveDataShown() {}
    // A complete screen's data fields were decoded into the live values.
    virtual void screenDecoded() {}
};

// The live-data layer of the main screen: for every complete screen it shows the header and
// the programmer display, decodes the data fields into the live values, marks the running and
// selected REF points, draws the page (site labels, values, the strip chart as the page's
// curve), echoes an edited value and shows the live values on the readouts, the last only while
// the main window is the active window. Its state is typed (the REF points' texts, the marked
// points, the layout, the display's tones, the readouts); a view paints it.
class LiveDisplay : public QObject, public ScreenConsumer
{
    Q_OBJECT
public:
    LiveDisplay(LinkSession &session, MainLayout &layout, ProgrammerDisplay &display,
                StripChartModel &chart, QObject *parent = nullptr);

    const LiveValues &values() const { return m_screen.values; }
    LiveValues &values() { return m_screen.values; }
    const ScreenHeader &header() const { return m_screen.header; }
    LoadLabels &loadLabels() { return m_loadLabels; }
    const LoadLabels &loadLabels() const { return m_loadLabels; }
    LiveReadouts &readouts() { return m_readouts; }
    const LiveReadouts &readouts() const { return m_readouts; }

    bool windowActive() const { return m_windowActive; }
    void setWindowActive(bool active) { m_windowActive = active; }
    bool progMode() const { return m_screen.header.progMode; }
    // The quick data log runs: the display flashes with every screen.
    void setQuickLogRunning(bool running) { m_quickLogRunning = running; }

    // A REF text came (or the window came back): the next screen draws its page.
    void requestPageRedraw() { m_pageRedrawPending = true; }
    bool pageRedrawPending() const { return m_pageRedrawPending; }

    // The REF points: value and site label texts (1 to 16), the running marker, the point
    // selected (0: none yet) and whether it was selected in PROG mode.
    const QString &refValue(int i) const { return m_refValues[size_t(i)]; }
    const QString &refSite(int i) const { return m_refSites[size_t(i)]; }
    int runningMarker() const { return m_runningMarker; }
    int selectedPoint() const { return m_selectedPoint; }

    // Who hears of the display chain's steps (none until one is set).
    void setListener(LiveDisplayListener *listener) { m_listener = listener ? listener : &m_none; }

    // ScreenConsumer
    bool displayScreen() override;
    int configByte() const override { return m_screen.values.configByte; }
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

    // What dial `dial` (in capture order) shows for the values now.
    using DialReading = LiveReadouts::DialReading;
    DialReading dialReading(int dial) const;
    // A click on the RPM dial switches the 55 psi load labels.
    void rpmDialClicked();

signals:
    void refValuesChanged();
    void refValueChanged(int point);
    void refSitesChanged();
    // The REF value labels were emptied (and their text turned blue).
    void refLabelsCleared();
    void runningMarkerShown(int point);
    void selectedPointShown(int point, bool progMode);
    // The RPM dial switched the 55 psi labels.
    void extendedScaleChanged(bool extended);

private:
    void showNumberedLayout();
    void showSiteLabels(const QStringList &labels);
    void showLegends(PageModel::Sites sites);
    void showScale(PageModel::Scale scale);
    void drawValues(PageModel::Format format);
    void redrawChartFromLabels();
    void setRefValue(int point, const QString &text);

    LinkSession &m_session;
    MainLayout &m_layout;
    ProgrammerDisplay &m_display;
    StripChartModel &m_chart;
    LiveReadouts m_readouts;
    LiveDisplayListener m_none;
    LiveDisplayListener *m_listener = &m_none;
    LiveScreen m_screen;
    LoadLabels m_loadLabels;
    std::array<QString, 17> m_refValues;
    std::array<QString, 17> m_refSites;
    int m_runningMarker = 0;
    int m_selectedPoint = 0;
    bool m_windowActive = true;
    bool m_quickLogRunning = false;
    bool m_pageRedrawPending = false;
    bool m_previousValuesValid = false;
    QString m_previousTitle;
};
