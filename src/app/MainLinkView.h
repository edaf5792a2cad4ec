#pragma once

#include "common/ControlPanel.h"
#include "link/LinkSession.h"

#include <QObject>

class MainLayout;

// The main window's side of the session with the ECU: from the session's signals it paints
// the connect button and entries, the help texts, the receive readout, the raw REF readout and
// the ECU log and map menu entries. (The display, the parts shown, the lamps and the dials of
// the layouts are the terminal's typed state, painted by the live screen's views.)
class MainLinkView : public QObject
{
    Q_OBJECT
public:
    MainLinkView(LinkSession &session, const MainLayout &layout, ControlPanel &panel,
                 QObject *parent = nullptr);

    // The main window's load: no ECU log to load or view yet.
    void showStart();
    // A text on the receive readout (a loader's word, the quick data log's count).
    void showReceiveText(const QString &text);

private:
    void showLineOpened(const QString &portSettings, int commPort);
    void showConnecting();
    void showDisconnected(bool lineClosed);
    void showScreenReceived(const QString &refText);
    void showScreenDisplayed(int configByte, QChar ecuType);
    void focusKeys();

    const MainLayout &m_layout;
    ControlPanel &m_panel;
    // Controls written for every screen or character, looked up once.
    ControlPanel::Handle m_rawRef, m_rxData, m_loadLog, m_viewLog, m_saveMaps;
};
