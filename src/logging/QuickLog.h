#pragma once

#include <QObject>
#include <QString>

class Clock;
class LinkSession;
class LiveDisplay;
class LogJournal;
class LogStore;

// The quick data log of the main screen: one record for every decoded data screen, written
// into the shared log (which the logger and the gauges window open), at most 500.
class QuickLog : public QObject
{
    Q_OBJECT
public:
    QuickLog(LinkSession &session, LiveDisplay &live, Clock &clock, LogStore &sharedLog,
             LogJournal &journal, QObject *parent = nullptr);

    // R, the touch key "Rec" and About: start (with the link up) or stop.
    void toggle();
    // After the live-data display of a screen, while the log runs.
    void appendRecord();
    int count() const { return m_count; }
    bool active() const { return m_active; }
    // The session ended, or the main window stopped being the active window.
    void stop() { setActive(false); }

signals:
    void activeChanged(bool active);
    // The records taken so far, after each screen while the log runs (0 when it stopped at
    // its limit).
    void countShown(int count);

private:
    void setActive(bool active);

    LinkSession &m_session;
    LiveDisplay &m_live;
    Clock &m_clock;
    LogStore &m_shared;
    LogJournal &m_journal;
    int m_count = 0;
    bool m_active = false;
};
