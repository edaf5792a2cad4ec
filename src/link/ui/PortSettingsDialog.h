#pragma once

#include "link/PortPreferences.h"

#include <QDialog>
#include <QMap>

class LinkSession;
class Operator;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// "CommPort Properties" (frmProperties): the port, its line settings, flow control and echo,
// and beside the port the serial device it stands for (cboDevice: the devices present, or a
// path typed in; a bound device that is absent is listed as not present), and whether a session
// on that port waits for its adapter after a lost line (chkReconnect, for at most
// spnReconnectSeconds). OK applies the choice to the line and stores it with the device
// bindings and the reconnect choices; Cancel applies nothing.
class PortSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    PortSettingsDialog(LinkSession &session, Operator &op, QWidget *parent = nullptr);

    // Fills the lists with the line's current values.
    void showCurrentValues();
    // The device list again, with what is present now.
    void refreshDevices();

private:
    void accept() override;
    void showDeviceOfPort();
    void deviceChosen();
    void reconnectChosen();

    LinkSession &m_session;
    Operator &m_operator;
    QComboBox *m_port;
    QComboBox *m_speed;
    QComboBox *m_dataBits;
    QComboBox *m_parity;
    QComboBox *m_stopBits;
    QButtonGroup *m_flow;
    QButtonGroup *m_echo;
    QComboBox *m_device;
    QLabel *m_deviceNote;
    QCheckBox *m_reconnect;
    QSpinBox *m_reconnectSeconds;
    QMap<int, QString> m_bindings;                            // chosen in this dialog, stored by OK
    QMap<int, PortPreferences::Reconnect> m_reconnectChoices; // likewise
    bool m_showing = false;
};
