#pragma once

#include "link/KeyCodes.h"

#include <QString>

class ControlPanel;
class LinkSession;

// Asks the ECU for its fuel map block ("z" for the table, "Z" for the chart) and waits for it
// while window messages keep running. The wait ends when the block has come, when the line
// closes, or after a time limit (a silent ECU must not leave "Loading..." up for ever). One
// request at a time: a request made while another waits returns at once.
class MapBlockLoader
{
public:
    enum class Result { Loaded, PortClosed, TimedOut, Busy };
    static constexpr int defaultTimeoutMs = 5000;

    MapBlockLoader(LinkSession &session, ControlPanel &panel);

    // Sends the key, shows "Loading" in RxData_Label and `loadingText` on red in LCD line 1,
    // and waits. The flag of a block that came unasked earlier is cleared first.
    Result load(Key key, const QString &loadingText);
    bool busy() const { return m_busy; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    LinkSession &m_session;
    ControlPanel &m_panel;
    int m_timeoutMs = defaultTimeoutMs;
    bool m_busy = false;
};
