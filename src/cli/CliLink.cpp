#include "CliLink.h"

#include "CliSupport.h"
#include "common/Wait.h"
#include "link/EcuRules.h"
#include "live/DataDecoder.h"
#include "transfer/EcuStanding.h"

CliLink::CliLink(const QString &device, int baud)
    : m_device(std::make_unique<QtSerialLine>()), m_line(*m_device), m_session(m_line, m_quiet)
{
    m_device->setDevicePath(device);
    setUp(baud);
}

CliLink::CliLink(SerialLine &line, int baud) : m_line(line), m_session(m_line, m_quiet)
{
    setUp(baud);
}

void CliLink::setUp(int baud)
{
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
    const qint64 deadline = waitClockNs() + qint64(waitMs) * 1000000;
    waitUntil(
        [&] {
            return m_screens > 0 || !m_line.isOpen() || waitClockNs() >= deadline ||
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

void CliLink::enterTransfer()
{
    m_state.standing = standing();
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
    if (m_session.transferMode()) {
        // 252 never speaks over the ECU (an answer given up by a cancel may still come).
        m_protocol.settle();
        m_session.resumeStream(true);
    }
    if (!m_streamEnded)
        m_session.endStream();
    m_line.close();
}
