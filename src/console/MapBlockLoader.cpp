#include "MapBlockLoader.h"

#include "common/ControlPanel.h"
#include "common/MainControls.h"
#include "common/Wait.h"
#include "link/LinkSession.h"
#include "link/SerialLine.h"

#include <QDeadlineTimer>

MapBlockLoader::MapBlockLoader(LinkSession &session, ControlPanel &panel)
    : m_session(session), m_panel(panel)
{
}

MapBlockLoader::Result MapBlockLoader::load(Key key, const QString &loadingText)
{
    if (m_busy)
        return Result::Busy;
    if (!m_session.line().isOpen())
        return Result::PortClosed;
    m_busy = true;
    ScreenReceiver &receiver = m_session.receiver();
    receiver.markMapBlockTaken();
    m_panel.setText(MainControls::rxData, QStringLiteral("Loading"));
    m_session.send(key);
    m_panel.setText(MainControls::displayLine1, loadingText);
    m_panel.setBack(MainControls::displayLine1, Colors::red);
    const QDeadlineTimer deadline(m_timeoutMs);
    SerialLine &line = m_session.line();
    waitUntil([&] { return receiver.mapBlockArrived() || !line.isOpen() || deadline.hasExpired(); },
              0);
    m_busy = false;
    if (receiver.mapBlockArrived())
        return Result::Loaded;
    return line.isOpen() ? Result::TimedOut : Result::PortClosed;
}
