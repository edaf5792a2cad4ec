#pragma once

#include "link/KeyCodes.h"

#include <QObject>
#include <QString>

class LinkSession;
class ProgrammerDisplay;

// Asks the ECU for its fuel map block ("z" for the table, "Z" for the chart) and waits for it
// while window messages keep running. The wait ends when the block has come, when the line
// closes, or after a time limit (a silent ECU must not leave "Loading..." up for ever). One
// request at a time: a request made while another waits returns at once. The loader keeps the
// block it was given and whether one came since it was last taken.
class MapBlockLoader : public QObject
{
    Q_OBJECT
public:
    enum class Result { Loaded, PortClosed, TimedOut, Busy };
    static constexpr int defaultTimeoutMs = 5000;

    MapBlockLoader(LinkSession &session, ProgrammerDisplay &display, QObject *parent = nullptr);

    // Sends the key, says it is loading and shows `loadingText` on red in the display's first
    // line, and waits. The flag of a block that came unasked earlier is cleared first.
    Result load(Key key, const QString &loadingText);
    bool busy() const { return m_busy; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The last block the ECU sent (empty once a loader forgot it before asking again).
    const QString &block() const { return m_block; }
    void forgetBlock() { m_block.clear(); }
    // A block came since it was last taken.
    bool blockArrived() const { return m_arrived; }
    void markBlockTaken() { m_arrived = false; }

signals:
    // A request went out: "Loading" on the main screen's receive readout.
    void loadingStarted();

private:
    LinkSession &m_session;
    ProgrammerDisplay &m_display;
    QString m_block;
    int m_timeoutMs = defaultTimeoutMs;
    bool m_arrived = false;
    bool m_busy = false;
};
