#pragma once

#include "common/ControlPanel.h"
#include "link/LinkSession.h"

#include <QObject>

// The main window's side of the session with the ECU: from the session's signals it paints
// the connected and disconnected layouts (display lines, connect button, dials, frames, menu
// entries, help texts), the send and receive lamps, the REF readouts, the busy words and the
// ECU log and map menu entries.
class MainLinkView : public QObject
{
    Q_OBJECT
public:
    MainLinkView(LinkSession &session, ControlPanel &panel, QObject *parent = nullptr);

private:
    void showLineOpened(const QString &portSettings, int commPort);
    void showConnecting();
    void showDisconnected(bool lineClosed);
    void showStatus(LinkSession::EcuBusy busy);
    void showScreenReceived(const QString &refText);
    void showScreenDisplayed(int configByte, QChar ecuType);
    void focusKeys();

    ControlPanel &m_panel;
    // Controls written for every screen or character, looked up once.
    ControlPanel::Handle m_sendLamp, m_receiveLamp, m_rawRef, m_rxData, m_loadLog, m_viewLog,
        m_saveMaps;
};
