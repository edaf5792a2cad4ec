#include "CliLink.h"

#include "common/Wait.h"
#include "live/DataDecoder.h"

CliLink::CliLink(const QString &device, int baud, Operator &op) : m_session(m_line, m_panel, op)
{
    m_line.setDevicePath(device);
    m_line.setSettings(QStringLiteral("%1,n,8,1").arg(baud));
    m_session.setConsumer(this);
    m_lastScreen.start();
}

bool CliLink::displayScreen()
{
    decodeDataFields(m_session.receiver().lastScreen(), m_values);
    ++m_screens;
    m_lastScreen.restart();
    if (onScreen)
        onScreen();
    return true;
}

bool CliLink::connect(int waitMs)
{
    m_session.connectLink(); // says itself why a device cannot be opened
    if (!m_line.isOpen())
        return false;
    // The session reads one character per delivery for the windows' sake; here nothing waits
    // between characters, so each delivery takes all that arrived.
    m_line.setInputLength(0);
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return m_screens > 0 || !m_line.isOpen() || clock.elapsed() >= waitMs; }, 0);
    return m_screens > 0 && m_session.linkConnected();
}

bool CliLink::mapsAllowed(QString *why) const
{
    if (m_values.rpm != 0) {
        *why = QStringLiteral("Turn Engine off before saving & loading maps.");
        return false;
    }
    const QString type = m_values.ecuType;
    if (type != u"A" && type != u"6" && type != u"4") {
        *why = QStringLiteral("The E.C.U. on %1 is of type \"%2\", which has no map transfer.")
                   .arg(m_line.devicePath(), type);
        return false;
    }
    return true;
}

void CliLink::enterTransfer()
{
    m_session.enterTransferMode();
}

void CliLink::endStream()
{
    m_session.endStream();
    m_streamEnded = true;
}

void CliLink::finish()
{
    if (m_line.writesHeld()) {
        m_session.dropLine();
        return;
    }
    if (m_session.transferMode())
        m_session.resumeStream(true);
    if (!m_streamEnded)
        m_session.endStream();
    m_line.close();
}
