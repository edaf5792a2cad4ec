#pragma once

#include <QString>

class Clock;
class ControlPanel;
class LinkSession;
class LiveDisplay;
class LogJournal;
class LogStore;

// The quick data log of the main window: one record for every decoded data screen, written
// into the shared log (which the logger and the gauges window open), at most 500.
class QuickLog
{
public:
    QuickLog(LinkSession &session, LiveDisplay &live, ControlPanel &panel, Clock &clock,
             LogStore &sharedLog, LogJournal &journal);

    // R, the touch key "Rec" and About: start (with the link up) or stop.
    void toggle();
    // After the live-data display of a screen, while the log runs.
    void appendRecord();
    int count() const { return m_count; }
    bool active() const { return m_active; }
    // The session ended, or the main window stopped being the active window.
    void stop() { m_active = false; }

private:
    LinkSession &m_session;
    LiveDisplay &m_live;
    ControlPanel &m_panel;
    Clock &m_clock;
    LogStore &m_shared;
    LogJournal &m_journal;
    int m_count = 0;
    bool m_active = false;
};
