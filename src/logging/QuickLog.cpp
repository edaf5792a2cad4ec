#include "QuickLog.h"

#include "common/Clock.h"
#include "common/ControlPanel.h"
#include "common/MainControls.h"
#include "link/LinkSession.h"
#include "live/LiveDisplay.h"
#include "LogFormat.h"
#include "LogJournal.h"
#include "LogStore.h"

QuickLog::QuickLog(LinkSession &session, LiveDisplay &live, ControlPanel &panel, Clock &clock,
                   LogStore &sharedLog, LogJournal &journal)
    : m_session(session), m_live(live), m_panel(panel), m_clock(clock), m_shared(sharedLog),
      m_journal(journal)
{
}

void QuickLog::toggle()
{
    if (m_active || !m_session.linkConnected()) {
        m_active = false;
        return;
    }
    m_active = true;
    m_count = 0;
    m_shared.replace(LogFormat::quickHeader(m_clock.now()));
    m_journal.begin(m_shared.text());
}

void QuickLog::appendRecord()
{
    if (++m_count > LogFormat::recordLimit) {
        m_active = false;
        m_count = 0;
    } else {
        const QString line =
            LogFormat::recordLine(m_count, LogFormat::quickFields(m_live.values()));
        m_shared.append(line);
        m_journal.append(line);
    }
    m_panel.setText(MainControls::rxData, QString::number(m_count));
}
