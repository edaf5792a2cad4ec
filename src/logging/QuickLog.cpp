/*
 * Records one numbered line of live values per appendRecord call into both the shared log and the
 * journal, between a toggle that starts it and the limit or a stop that ends it. Starting writes a
 * timestamped header over the shared log and opens the journal with that same text.
 */
#include "QuickLog.h"

#include "common/Clock.h"
#include "link/LinkSession.h"
#include "live/LiveDisplay.h"
#include "LogFormat.h"
#include "LogJournal.h"
#include "LogStore.h"

QuickLog::QuickLog(LinkSession &session, LiveDisplay &live, Clock &clock, LogStore &sharedLog,
                   LogJournal &journal, QObject *parent)
    : QObject(parent), m_session(session), m_live(live), m_clock(clock), m_shared(sharedLog),
      m_journal(journal)
{
}

void QuickLog::setActive(bool active)
{
    // Only real changes emit activeChanged.
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}

void QuickLog::toggle()
{
    // A toggle with the link down only stops, and stopping leaves the records already written in
    // the shared log.
    if (m_active || !m_session.linkConnected()) {
        setActive(false);
        return;
    }
    setActive(true);
    m_count = 0;
    m_shared.replace(LogFormat::quickHeader(m_clock.now()));
    m_journal.begin(m_shared.text());
}

void QuickLog::appendRecord()
{
    // The count is raised before the test, so the call after the recordLimit-th record writes
    // nothing and stops the log with the count shown as 0.
    if (++m_count > LogFormat::recordLimit) {
        setActive(false);
        m_count = 0;
    } else {
        const QString line =
            LogFormat::recordLine(m_count, LogFormat::quickFields(m_live.values()));
        m_shared.append(line);
        m_journal.append(line);
    }
    emit countShown(m_count);
}
