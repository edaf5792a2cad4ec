/*
 * Turns the link session's signals into changes on the main window's connect button, menu entries,
 * help texts and readouts. The constructor caches handles for the controls written most often.
 * Other controls are addressed by name on each call. A screen's configuration byte and ECU type
 * decide which ECU log and map entries are enabled. showStart and showReceiveText are called from
 * outside rather than by signals.
 */
#include "MainLinkView.h"

#include "common/Colors.h"
#include "common/TextCodec.h"
#include "console/HelpTexts.h"
#include "link/EcuRules.h"
#include "live/MainLayout.h"
#include "MainControls.h"

MainLinkView::MainLinkView(LinkSession &session, const MainLayout &layout, ControlPanel &panel,
                           QObject *parent)
    : QObject(parent), m_layout(layout), m_panel(panel),
      m_rawRef(panel.handle(MainControls::rawRef)), m_rxData(panel.handle(MainControls::rxData)),
      m_loadLog(panel.handle(MainControls::loadEcuLogEntry)),
      m_viewLog(panel.handle(MainControls::viewEcuLogEntry)),
      m_saveMaps(panel.handle(MainControls::saveMapsEntry))
{
    // When the session expects a key or has sent one, the keyboard goes back to the key readout.
    connect(&session, &LinkSession::keyInputExpected, this, &MainLinkView::focusKeys);
    connect(&session, &LinkSession::lineOpened, this, &MainLinkView::showLineOpened);
    connect(&session, &LinkSession::connecting, this, &MainLinkView::showConnecting);
    connect(&session, &LinkSession::disconnected, this, &MainLinkView::showDisconnected);
    connect(&session, &LinkSession::keySent, this, &MainLinkView::focusKeys);
    connect(&session, &LinkSession::refProgress, this,
            [this](int length) { m_panel.setText(m_rxData, QString::number(length)); });
    connect(&session, &LinkSession::ecuLogReceived, this,
            [this] { m_panel.setEnabled(m_viewLog, true); });
    connect(&session, &LinkSession::screenReceived, this, &MainLinkView::showScreenReceived);
    connect(&session, &LinkSession::screenDisplayed, this, &MainLinkView::showScreenDisplayed);
}

void MainLinkView::showStart()
{
    // Both log entries start disabled until a screen reports that the ECU keeps a log.
    m_panel.setEnabled(m_loadLog, false);
    m_panel.setEnabled(m_viewLog, false);
}

void MainLinkView::showReceiveText(const QString &text)
{
    m_panel.setText(m_rxData, text);
}

void MainLinkView::focusKeys()
{
    m_panel.focus(MainControls::keyPressed);
}

void MainLinkView::showLineOpened(const QString &portSettings, int commPort)
{
    // Help3 shows the port settings and the COM number on two lines, joined by TextCodec's line
    // break.
    m_panel.setText(MainControls::help3,
                    QStringLiteral("Port Settings: ") + portSettings + TextCodec::lineBreak +
                        QStringLiteral("Port Status: Com ") + QString::number(commPort));
    // The port properties stay disabled while the line is open; showDisconnected enables them
    // again.
    m_panel.setEnabled(MainControls::propertiesEntry, false);
    m_panel.setText(MainControls::connectButton, QStringLiteral("Disconnect"));
    m_panel.setBack(MainControls::connectButton, Colors::green);
}

void MainLinkView::showConnecting()
{
    m_panel.setChecked(MainControls::connectEntry, true);
    m_panel.setChecked(MainControls::disconnectEntry, false);
    m_panel.setText(MainControls::help1, HelpTexts::connectedNavigation());
    m_panel.setText(MainControls::help2, HelpTexts::connectedProgKeys());
}

void MainLinkView::showDisconnected(bool lineClosed)
{
    // Only a closed line empties the key readout; a disconnection that leaves the line open keeps
    // its last key.
    if (lineClosed)
        m_panel.setText(MainControls::keyPressed, QString());
    m_panel.setEnabled(MainControls::propertiesEntry, true);
    m_panel.setChecked(MainControls::connectEntry, false);
    m_panel.setChecked(MainControls::disconnectEntry, true);
    // Save-maps goes off here and comes back only through showScreenDisplayed for an ECU with map
    // transfer.
    m_panel.setEnabled(MainControls::saveMapsEntry, false);
    m_panel.setText(MainControls::rxData, QString());
    m_panel.setText(MainControls::connectButton, QStringLiteral("Connect"));
    m_panel.setBack(MainControls::connectButton, Colors::red);
    m_panel.setText(MainControls::help1, HelpTexts::disconnectedHelp());
    m_panel.setText(MainControls::help3, HelpTexts::noConnection());
}

void MainLinkView::showScreenReceived(const QString &refText)
{
    // The raw REF text is written only while the raw readouts are shown, so after showing them
    // again they keep older text until the next screen arrives.
    if (m_layout.shown(MainLayout::Part::RawReadouts))
        m_panel.setText(m_rawRef, refText);
}

void MainLinkView::showScreenDisplayed(int configByte, QChar ecuType)
{
    // Bit 4 of the configuration byte: the ECU keeps a log.
    if (configByte & 16) {
        // For example, a byte of 19 has bit 4 set (19 & 16 = 16), so loading is enabled; a byte of
        // 15 has it clear.
        m_panel.setEnabled(m_loadLog, true);
    } else {
        // Without a log, both entries go off, including a view entry that an earlier
        // ecuLogReceived had enabled.
        m_panel.setEnabled(m_loadLog, false);
        m_panel.setEnabled(m_viewLog, false);
    }
    // Save-maps is only enabled here, never disabled; a screen from an ECU without map transfer
    // leaves it as it was.
    if (EcuRules::hasMapTransfer(ecuType))
        m_panel.setEnabled(m_saveMaps, true);
}
