#pragma once

#include "common/ControlPanel.h"
#include "console/Captures.h"
#include "console/KeyMap.h"
#include "console/MapChartLoader.h"
#include "console/MapChartModel.h"
#include "console/TableView.h"
#include "link/LinkLamps.h"
#include "link/LinkSession.h"
#include "live/LiveDisplay.h"
#include "live/MainLayout.h"
#include "live/ProgrammerDisplay.h"
#include "live/StripChartModel.h"
#include "logging/LoggerModel.h"
#include "logging/LogJournal.h"
#include "logging/LogStore.h"
#include "logging/QuickLog.h"
#include "MainControls.h"
#include "MainDisplayView.h"
#include "MainLinkView.h"
#include "MainLiveView.h"
#include "MainTableView.h"
#include "recording/SessionRecorder.h"
#include "transfer/ScreenCapture.h"
#include "transfer/TransferState.h"

#include <QDateTime>
#include <QObject>

class Clock;
class LastRowsView;
class Operator;
class SerialLine;

// The state of the main window and of everything shared between windows: the serial line,
// the session with the ECU, the live screen's typed state and the views that paint it on the
// controls' panel. Windows receive it by reference. It carries out what the keys and the live
// display start in the console and the logs, and the session's layouts.
class Terminal : public QObject,
                 public KeyActions,
                 public LiveDisplayListener,
                 public ChartLoadLabels
{
    Q_OBJECT
public:
    Terminal(SerialLine &line, Operator &op, Clock &clock, QObject *parent = nullptr);

    ControlPanel &panel() { return m_panel; }
    LinkSession &session() { return m_session; }
    // What the main screen shows, typed: its parts, the programmer display, the link's lamps.
    MainLayout &layout() { return m_layout; }
    ProgrammerDisplay &display() { return m_display; }
    LinkLamps &lamps() { return m_lamps; }
    LiveDisplay &live() { return m_live; }
    StripChartModel &strip1() { return m_strip1; }
    KeyController &keys() { return m_keys; }
    TableView &table() { return m_table; }
    Captures &captures() { return m_captures; }
    // The chart on the main window (MSChart1) and the chart window's chart.
    MapChartModel &mainChart() { return m_mainChart; }
    MapChartModel &windowChart() { return m_windowChart; }
    MapChartLoader &chartLoader() { return m_chartLoader; }
    TransferState &transfer() { return m_transfer; }
    ScreenCapture &screenCapture() { return m_screenCapture; }
    Clock &clock() { return m_clock; }
    // The one log of the run: the quick data log, a converted ECU log, the logger's.
    LogStore &sharedLog() { return m_sharedLog; }
    QuickLog &quickLog() { return m_quickLog; }
    LoggerModel &logger() { return m_logger; }
    LogJournal &journal() { return m_journal; }
    // "Record Session": every screen into a recording file.
    SessionRecorder &recorder() { return m_recorder; }
    // "Tuning Time": the report box.
    void showTuningTime();
    // "View ECU Log": the ECU's log converted into the shared log text.
    void convertEcuLog();
    // A journal left by a run that ended without saving: offered back; true when restored
    // (the shared log then holds it).
    bool offerJournal();
    SerialLine &line() { return m_line; }
    Operator &op() { return m_operator; }
    QDateTime startTime() const { return m_startTime; }

    // The main window's load: disconnected layout, status tick running, saved port settings
    // applied and shown in the raw-screen label.
    void start();
    // The main window closes: a recording's last rows reach the disk (`lastRows` shows a
    // slow wait), then "q" goes out before the port closes.
    void closeLink(LastRowsView *lastRows = nullptr);
    // The main window became the active window, or stopped being it.
    void mainWindowActivated(bool active);
    // "Load ECU Log": the ECU is asked for its log.
    void loadEcuLog();

    // KeyActions
    void clearCaptures() override { m_captures.clear(); }
    void clearTrail() override { m_table.clearTrail(); }
    void takeCapture() override { m_captures.capture(); }
    void showChart() override { m_chartLoader.showOnMainWindow(m_mainChart); }
    void toggleQuickLog() override { m_quickLog.toggle(); }
    void openTableView() override { m_table.open(); }
    bool keysLocked() const override { return m_screenCapture.sweepBusy(); }

    // LiveDisplayListener
    void selectedPointMoved(int sample) override { m_captures.cursorMoved(sample); }
    void pageShown() override;
    void liveDataShown() override
    {
        if (m_quickLog.active())
            m_quickLog.appendRecord();
    }
    void screenDecoded() override
    {
        m_recorder.record(m_live.values(), m_live.loadLabels().extendedScale());
        // What the rules of map transfers go by once a programmer window has the line.
        m_transfer.standing = {true, m_live.values().rpm, m_live.values().ecuType};
    }

    // ChartLoadLabels: the charts' LOAD readouts and axes.
    QString loadLabel(int loadSite) override;

    // The entries to the programmer windows; true when the window is to open. "Save Maps" and
    // the hidden "Pause" (maps window), "Screen Shots" (capture window), the hidden "F"
    // (firmware window). The engine must be stopped for maps and screen shots.
    bool enterMapsWindow(bool fromMenu);
    bool enterCaptureWindow();
    bool enterFirmwareWindow();
    // The map block the ECU sent last for the table or a chart.
    const QString &sentMapBlock() const { return m_table.loader().block(); }

private:
    void showConnecting();
    void showDisconnected();
    void showStatus(LinkSession::EcuBusy busy);

    SerialLine &m_line;
    Operator &m_operator;
    Clock &m_clock;
    ControlPanel m_panel{MainControls::names()};
    MainLayout m_layout;
    ProgrammerDisplay m_display;
    LinkLamps m_lamps;
    LinkSession m_session;
    MainLinkView m_linkView;
    StripChartModel m_strip1;
    LiveDisplay m_live;
    KeyController m_keys;
    TableView m_table;
    Captures m_captures;
    MapChartModel m_mainChart;
    MapChartModel m_windowChart;
    MapChartLoader m_chartLoader;
    TransferState m_transfer;
    ScreenCapture m_screenCapture;
    LogStore m_sharedLog;
    LogJournal m_journal;
    QuickLog m_quickLog;
    LoggerModel m_logger;
    SessionRecorder m_recorder;
    MainDisplayView m_displayView;
    MainLiveView m_liveView;
    MainTableView m_tableView;
    QString m_ecuLog; // the ECU's log as it came last ("Load ECU Log" forgets it)
    QDateTime m_startTime;
};
