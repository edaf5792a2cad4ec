#include "QuickLog.h"

#include "common/Clock.h"
#include "common/ControlPanel.h"
#include "link/LinkSession.h"
#include "live/LiveDisplay.h"
#include "LogFormat.h"
#include "LogJournal.h"

QuickLog::QuickLog(LinkSession &session, LiveDisplay &live, ControlPanel &panel, Clock &clock,
                   QString &sharedLogText, LogJournal &journal)
    : m_session(session), m_live(live), m_panel(panel), m_clock(clock),
      m_sharedLogText(sharedLogText), m_journal(journal)
{
}

void QuickLog::toggle()
{
    if (m_session.quickLogActive() || !m_session.linkConnected()) {
        m_session.setQuickLogActive(false);
        return;
    }
    m_session.setQuickLogActive(true);
    m_count = 0;
    m_sharedLogText = LogFormat::quickHeader(m_clock.now());
    m_journal.begin(m_sharedLogText);
}

void QuickLog::appendRecord()
{
    if (++m_count > recordLimit) {
        m_session.setQuickLogActive(false);
        m_count = 0;
    } else {
        const QString line =
            LogFormat::recordLine(m_count, LogFormat::quickFields(m_live.values()));
        m_sharedLogText += line;
        m_journal.append(line);
    }
    m_panel.setText(QStringLiteral("RxData_Label"), QString::number(m_count));
}
