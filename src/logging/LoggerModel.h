#pragma once

#include "common/ControlPanel.h"
#include "live/StripChartModel.h"
#include "LogChartBrowser.h"
#include "LogStore.h"

#include <QObject>
#include <QTimer>

class Clock;
class LinkSession;
class LiveDisplay;
class LogJournal;
class Operator;

// The logger window (Form4) without the window: recording live values into its log every
// 175 ms (at most 500 records) with the nine-channel chart fed alongside, the finished log's
// functions (Save, Open, statistics, notes, CSV export, chart rebuild and browsing), and the
// lock that keeps a finished log from being recorded into. Each tick appends one record to the
// log; the window is told what was appended and never rewrites the rest. The text of a
// recording is also kept in the journal, so a crash loses at most one record.
class LoggerModel : public QObject
{
    Q_OBJECT
public:
    using Statistic = LogChartBrowser::Statistic;

    LoggerModel(LinkSession &session, LiveDisplay &live, Clock &clock, Operator &op,
                LogStore &sharedLog, LogJournal &journal, QObject *parent = nullptr);

    ControlPanel &panel() { return m_panel; }
    StripChartModel &chart() { return m_chart; }
    LogStore &log() { return m_log; }
    const QString &text() const { return m_log.text(); }
    // The operator edited the text box.
    void setTextFromEditor(const QString &text) { m_log.setEdited(text); }
    bool recording() const { return m_recording; }
    bool logLocked() const { return m_logLocked; }
    int recordCount() const { return m_recordCount; }
    bool chartView() const { return m_chartView; }
    QTimer &recordTimer() { return m_timer1; }
    QTimer &blinkTimer() { return m_timer2; }
    void setFileFolder(const QString &folder) { m_folder = folder; }
    Operator &op() { return m_operator; }

    // Opening the window: channels, header titles, the shared log loaded when there is one.
    void load();
    // Leaving it: the recording stops. `copyToShared` for the Exit button.
    void unload(bool copyToShared);

    void startStop();
    void shiftPressed();
    void tick();
    void blink();
    void quick();
    void clear();
    void channelChecked(int channel, bool checked);
    void thinLines(bool checked);
    void colours(bool checked);

    void save();
    void open();
    void exportCsv();
    void insertStatistics();
    void insertNote();

    void redrawChart();
    void toggleView();
    void orientation();
    void displayMode();
    void viewMaxLog() { m_browser.viewAll(); }
    void lineLabelClicked() { m_chart.setSpan(LogChartBrowser::page); }
    void showStatistic(Statistic which) { m_browser.showStatistic(which); }
    void showCursorValues() { m_browser.showCursorValues(); }
    // A browsing key (Qt key code) in chart view; true when it acted.
    bool browseKey(int key);
    // The record of the sample under the cursor, selected in the text.
    void selectCursorRecord();

signals:
    void selectText(qsizetype from, qsizetype to);
    // The caret of the text goes to its start (browsing).
    void caretToStart();

private:
    void append(const QString &line);
    void stop();
    void stamp(bool status, bool error);
    void setCaption(const QString &caption);
    // A write that failed: beep and say which file and why.
    void reportFileError(const QString &what, const QString &path, const QString &error);

    LinkSession &m_session;
    LiveDisplay &m_live;
    Clock &m_clock;
    Operator &m_operator;
    LogStore &m_shared;
    LogJournal &m_journal;
    ControlPanel m_panel;
    StripChartModel m_chart;
    LogChartBrowser m_browser{m_chart};
    LogStore m_log;
    QTimer m_timer1;
    QTimer m_timer2;
    QString m_folder;
    bool m_recording = false;
    bool m_logLocked = false;
    bool m_chartView = true;
    bool m_journalOpen = false;
    int m_recordCount = 0;
};
