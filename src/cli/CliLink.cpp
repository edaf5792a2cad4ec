#include "CliLink.h"

#include "CliSupport.h"
#include "common/Wait.h"
#include "link/EcuRules.h"
#include "live/DataDecoder.h"

CliLink::CliLink(const QString &device, int baud) : m_session(m_line, m_quiet)
{
    m_line.setDevicePath(device);
    m_line.setSettings(QStringLiteral("%1,n,8,1").arg(baud));
    m_session.setConsumer(this);
    // The terminal's reconnect choice for its Com number is not the command line's: only
    // --reconnect waits for the adapter.
    m_session.setReconnectChoice({});
    m_lastScreen.start();
    QObject::connect(&m_session, &LinkSession::reconnectWaiting, this, &CliLink::waiting);
    QObject::connect(&m_session, &LinkSession::reconnected, this,
                     [this](const QString &device, int count) {
                         m_lastScreen.restart();
                         emit back(device, count);
                     });
    QObject::connect(&m_session, &LinkSession::reconnectEnded, this, &CliLink::gaveUp);
}

bool CliLink::displayScreen()
{
    decodeDataFields(m_session.receiver().lastScreen(), m_values);
    ++m_screens;
    m_lastScreen.restart();
    emit screenDecoded();
    return true;
}

bool CliLink::connect(int waitMs)
{
    m_session.connectLink();
    if (!m_line.isOpen()) {
        sayOpenFailure();
        return false;
    }
    // The session reads one character per delivery for the windows' sake; here nothing waits
    // between characters, so each delivery takes all that arrived.
    m_line.setInputLength(0);
    QElapsedTimer clock;
    clock.start();
    waitUntil(
        [&] {
            return m_screens > 0 || !m_line.isOpen() || clock.elapsed() >= waitMs ||
                   Cli::interrupted;
        },
        0);
    if (m_screens > 0 && m_session.linkConnected())
        return true;
    const QString type = m_values.ecuType; // the session forgets it when it drops the line
    if (Cli::interrupted)
        ConsoleOperator::say(QStringLiteral("Cancelled: nothing was sent to the E.C.U. on %1 but "
                                            "the start of its screens.")
                                 .arg(device()));
    else if (!type.isEmpty() && !EcuRules::known(type.at(0)))
        ConsoleOperator::say(QStringLiteral("The E.C.U. on %1 is of type \"%2\", which this "
                                            "terminal does not know.")
                                 .arg(device(), type));
    else
        ConsoleOperator::say(QStringLiteral("No screens from an E.C.U. on %1.").arg(device()));
    finish();
    return false;
}

void CliLink::sayOpenFailure()
{
    if (m_line.openFailure() == SerialLine::OpenFailure::None) {
        // The device opened but would not take the line's settings.
        m_badSettings = true;
        ConsoleOperator::say(QStringLiteral("%1 does not take the speed of %2 baud (%3).")
                                 .arg(device())
                                 .arg(m_line.speed())
                                 .arg(m_line.errorString()));
        return;
    }
    ConsoleOperator::say(QStringLiteral("%1 cannot be opened: %2 (%3)")
                             .arg(device(), LinkSession::whyNotOpen(m_line), m_line.errorString()));
}

bool CliLink::mapsAllowed(QString *why) const
{
    if (m_values.rpm != 0) {
        *why = EcuRules::engineRunningForMaps();
        return false;
    }
    const QString type = m_values.ecuType;
    if (type.size() != 1 || !EcuRules::hasMapTransfer(type.at(0))) {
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
