#pragma once

#include <QString>

class Clock;
class ControlPanel;
class LinkSession;
class LiveDisplay;
class LogJournal;

// The quick data log of the main window: one record for every decoded data screen, written
// into the shared log text (which the logger and the gauges window open), at most 500.
class QuickLog
{
public:
    static constexpr int recordLimit = 500;

    QuickLog(LinkSession &session, LiveDisplay &live, ControlPanel &panel, Clock &clock,
             QString &sharedLogText, LogJournal &journal);

    // R, the touch key "Rec" and About: start (with the link up) or stop.
    void toggle();
    // After the live-data display of a screen, while the log runs.
    void appendRecord();
    int count() const { return m_count; }

private:
    LinkSession &m_session;
    LiveDisplay &m_live;
    ControlPanel &m_panel;
    Clock &m_clock;
    QString &m_sharedLogText;
    LogJournal &m_journal;
    int m_count = 0;
};
