#include "MainLinkView.h"

#include "common/Colors.h"
#include "common/MainControls.h"
#include "common/TextCodec.h"
#include "console/HelpTexts.h"
#include "link/EcuRules.h"

namespace {

const QStringList arrowButtons = {MainControls::keypadLeft, MainControls::keypadUp,
                                  MainControls::keypadRight, MainControls::keypadDown};
const QStringList hiddenWhileDisconnected = {
    MainControls::dataFrame,          MainControls::gaugesFrame,
    MainControls::refPointsFrame,     MainControls::table,
    MainControls::tableSpare,         MainControls::mapChart,
    MainControls::touchFunctionsFrame};
constexpr const char *displayLines[] = {MainControls::displayLine1, MainControls::displayLine2,
                                        MainControls::programmerDisplay};

} // namespace

MainLinkView::MainLinkView(LinkSession &session, ControlPanel &panel, QObject *parent)
    : QObject(parent), m_panel(panel), m_sendLamp(panel.handle(MainControls::sendLamp)),
      m_receiveLamp(panel.handle(MainControls::receiveLamp)),
      m_rawRef(panel.handle(MainControls::rawRef)), m_rxData(panel.handle(MainControls::rxData)),
      m_loadLog(panel.handle(MainControls::loadEcuLogEntry)),
      m_viewLog(panel.handle(MainControls::viewEcuLogEntry)),
      m_saveMaps(panel.handle(MainControls::saveMapsEntry))
{
    connect(&session, &LinkSession::keyInputExpected, this, &MainLinkView::focusKeys);
    connect(&session, &LinkSession::lineOpened, this, &MainLinkView::showLineOpened);
    connect(&session, &LinkSession::connecting, this, &MainLinkView::showConnecting);
    connect(&session, &LinkSession::disconnected, this, &MainLinkView::showDisconnected);
    connect(&session, &LinkSession::keySent, this, [this] {
        m_panel.setBack(m_sendLamp, Colors::red);
        focusKeys();
    });
    connect(&session, &LinkSession::statusChecked, this, &MainLinkView::showStatus);
    connect(&session, &LinkSession::refProgress, this,
            [this](int length) { m_panel.setText(m_rxData, QString::number(length)); });
    connect(&session, &LinkSession::ecuLogReceived, this,
            [this] { m_panel.setEnabled(m_viewLog, true); });
    connect(&session, &LinkSession::screenReceived, this, &MainLinkView::showScreenReceived);
    connect(&session, &LinkSession::screenDisplayed, this, &MainLinkView::showScreenDisplayed);
}

void MainLinkView::focusKeys()
{
    m_panel.focus(MainControls::keyPressed);
}

void MainLinkView::showLineOpened(const QString &portSettings, int commPort)
{
    m_panel.setText(MainControls::help3,
                    QStringLiteral("Port Settings: ") + portSettings + TextCodec::lineBreak +
                        QStringLiteral("Port Status: Com ") + QString::number(commPort));
    m_panel.setEnabled(MainControls::propertiesEntry, false);
    for (const char *name : displayLines)
        m_panel.setBack(name, Colors::blue);
    m_panel.setText(MainControls::connectButton, QStringLiteral("Disconnect"));
    m_panel.setBack(MainControls::connectButton, Colors::green);
}

void MainLinkView::showConnecting()
{
    m_panel.setText(MainControls::displayLine1, QStringLiteral("<--Connecting-->"));
    m_panel.setText(MainControls::displayLine2, QString());
    m_panel.setText(MainControls::rawScreen, QString());
    m_panel.setChecked(MainControls::connectEntry, true);
    m_panel.setChecked(MainControls::disconnectEntry, false);

    m_panel.setVisible(MainControls::dataFrame, true);
    m_panel.setVisible(MainControls::gaugesFrame, true);
    for (const char *dial : MainControls::dials)
        m_panel.setBack(dial, Colors::darkGrey);
    m_panel.setVisible(MainControls::help1, true);
    m_panel.setText(MainControls::help1, HelpTexts::connectedNavigation());
    m_panel.setVisible(MainControls::help2, true);
    m_panel.setText(MainControls::help2, HelpTexts::connectedProgKeys());
}

void MainLinkView::showDisconnected(bool lineClosed)
{
    if (lineClosed)
        m_panel.setText(MainControls::keyPressed, QString());
    m_panel.setVisible(MainControls::touchKeysFrame, false);
    m_panel.setEnabled(MainControls::propertiesEntry, true);
    m_panel.setChecked(MainControls::connectEntry, false);
    m_panel.setChecked(MainControls::disconnectEntry, true);
    m_panel.setEnabled(MainControls::saveMapsEntry, false);

    for (const char *name : displayLines)
        m_panel.setBack(name, Colors::darkGrey);
    for (const QString &name : arrowButtons)
        m_panel.setBack(name, Colors::darkGrey);
    m_panel.setText(MainControls::displayLine1, QStringLiteral("NO CONNECTION"));
    m_panel.setText(MainControls::displayLine2, QString());
    m_panel.setText(MainControls::rxData, QString());
    m_panel.setText(MainControls::connectButton, QStringLiteral("Connect"));
    m_panel.setBack(MainControls::connectButton, Colors::red);
    for (const char *dial : MainControls::dials)
        m_panel.setBack(dial, Colors::lightBlue);

    m_panel.setVisible(MainControls::helpFrame, true);
    for (const QString &name : hiddenWhileDisconnected)
        m_panel.setVisible(name, false);
    m_panel.setVisible(MainControls::help1, true);
    m_panel.setText(MainControls::help1, HelpTexts::disconnectedHelp());
    m_panel.setVisible(MainControls::help2, false);
    m_panel.setVisible(MainControls::help3, true);
    m_panel.setText(MainControls::help3, HelpTexts::noConnection());
}

void MainLinkView::showStatus(LinkSession::EcuBusy busy)
{
    m_panel.setBack(m_sendLamp, Colors::green);
    if (busy == LinkSession::EcuBusy::None)
        return;
    m_panel.setText(MainControls::displayLine1, busy == LinkSession::EcuBusy::Saving
                                                    ? QStringLiteral("Saving Program..")
                                                    : QStringLiteral("Loading DataLOG.."));
    m_panel.setBack(MainControls::displayLine1, Colors::red);
}

void MainLinkView::showScreenReceived(const QString &refText)
{
    if (ControlPanel::hasBack(m_receiveLamp, Colors::green))
        m_panel.setBack(m_receiveLamp, Colors::red);
    else if (ControlPanel::hasBack(m_receiveLamp, Colors::red))
        m_panel.setBack(m_receiveLamp, Colors::green);
    if (m_rawRef->visible)
        m_panel.setText(m_rawRef, refText);
}

void MainLinkView::showScreenDisplayed(int configByte, QChar ecuType)
{
    // Bit 4 of the configuration byte: the ECU keeps a log.
    if (configByte & 16) {
        m_panel.setEnabled(m_loadLog, true);
    } else {
        m_panel.setEnabled(m_loadLog, false);
        m_panel.setEnabled(m_viewLog, false);
    }
    if (EcuRules::hasMapTransfer(ecuType))
        m_panel.setEnabled(m_saveMaps, true);
}
