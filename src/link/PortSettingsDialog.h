#pragma once

#include <QDialog>

class LinkSession;
class Operator;
class QButtonGroup;
class QComboBox;

// "CommPort Properties" (frmProperties): the port, its line settings, flow control and echo.
// OK applies the choice to the line and stores it; Cancel applies nothing.
class PortSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    PortSettingsDialog(LinkSession &session, Operator &op, QWidget *parent = nullptr);

    // Fills the lists with the line's current values.
    void showCurrentValues();

private:
    void accept() override;

    LinkSession &m_session;
    Operator &m_operator;
    QComboBox *m_port;
    QComboBox *m_speed;
    QComboBox *m_dataBits;
    QComboBox *m_parity;
    QComboBox *m_stopBits;
    QButtonGroup *m_flow;
    QButtonGroup *m_echo;
};
