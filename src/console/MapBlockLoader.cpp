/*
 * Requests the map block and waits for it in place: load sends the key, then runs the event loop
 * until the handler wired in the constructor stores a block and raises the arrival flag, the line
 * closes, or the deadline passes.
 */
#include "MapBlockLoader.h"

#include "common/Wait.h"
#include "link/LinkSession.h"
#include "link/SerialLine.h"
#include "live/ProgrammerDisplay.h"

#include <QDeadlineTimer>

MapBlockLoader::MapBlockLoader(LinkSession &session, ProgrammerDisplay &display, QObject *parent)
    : QObject(parent), m_session(session), m_display(display)
{
    connect(&session, &LinkSession::mapBlockReceived, this, [this](const QString &block) {
        m_block = block;
        m_arrived = true;
    });
}

MapBlockLoader::Result MapBlockLoader::load(Key key, const QString &loadingText)
{
    if (m_busy)
        return Result::Busy;
    if (!m_session.line().isOpen())
        return Result::PortClosed;
    m_busy = true;
    // Cleared before sending, so only a block that answers this request ends the wait.
    markBlockTaken();
    emit loadingStarted();
    m_session.send(key);
    m_display.showBusy(loadingText);
    const QDeadlineTimer deadline(m_timeoutMs);
    SerialLine &line = m_session.line();
    waitUntil([&] { return m_arrived || !line.isOpen() || deadline.hasExpired(); }, 0);
    m_busy = false;
    if (m_arrived)
        return Result::Loaded;
    return line.isOpen() ? Result::TimedOut : Result::PortClosed;
}
