/*
 * Builds the port properties dialog from the PortPreferences lists and fills it from the session's
 * line. On OK it passes the chosen values to PortPreferences::applyChoice. Every widget gets an
 * object name so it can be found by name. The combo boxes hold list texts, and the radio button
 * groups use each button's list position as its id. That id is what becomes the handshaking number
 * and the echo choice.
 */
#include "PortSettingsDialog.h"

#include "LinkSession.h"
#include "PortPreferences.h"
#include "SerialLine.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QComboBox *makeList(const QString &name, const QStringList &entries, bool editable)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    list->addItems(entries);
    // An editable list lets the user type a value that is not in the list, such as a speed;
    // applyChoice passes it on to the line, which then accepts or refuses it.
    list->setEditable(editable);
    return list;
}

QGroupBox *framed(const QString &caption, QWidget *content)
{
    auto *box = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

QGroupBox *options(const QString &caption, const QString &name, const QStringList &entries,
                   QButtonGroup *group)
{
    auto *box = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < entries.size(); ++i) {
        auto *option = new QRadioButton(entries[i]);
        // Names follow the pattern "optFlow_2", with the same number as the button's id in the
        // group.
        option->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        // The id equals the list position, so the flow buttons 0 to 3 match handshaking 0 to 3,
        // and echo "On" has id 1.
        group->addButton(option, i);
        layout->addWidget(option);
    }
    return box;
}

} // namespace

PortSettingsDialog::PortSettingsDialog(LinkSession &session, Operator &op, QWidget *parent)
    : QDialog(parent), m_session(session), m_operator(op)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("CommPort Properties"));
    // The dialog deletes itself when closed, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);

    m_port = makeList(QStringLiteral("cboPort"), PortPreferences::portNames(), false);
    m_speed = makeList(QStringLiteral("cboSpeed"), PortPreferences::speedNames(), true);
    m_dataBits = makeList(QStringLiteral("cboDataBits"), PortPreferences::dataBitNames(), true);
    m_parity = makeList(QStringLiteral("cboParity"), PortPreferences::parityNames(), true);
    m_stopBits = makeList(QStringLiteral("cboStopBits"), PortPreferences::stopBitNames(), true);
    m_flow = new QButtonGroup(this);
    m_echo = new QButtonGroup(this);

    auto *preferences = new QGroupBox(QStringLiteral("Connection Preferences"));
    auto *preferenceLayout = new QHBoxLayout(preferences);
    preferenceLayout->addWidget(framed(QStringLiteral("Data Bits:"), m_dataBits));
    preferenceLayout->addWidget(framed(QStringLiteral("Parity:"), m_parity));
    preferenceLayout->addWidget(framed(QStringLiteral("Stop Bits:"), m_stopBits));

    auto *top = new QHBoxLayout;
    top->addWidget(framed(QStringLiteral("Port:"), m_port));
    top->addWidget(framed(QStringLiteral("Maximum Speed"), m_speed));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(options(QStringLiteral("&Flow Control"), QStringLiteral("optFlow"),
                              PortPreferences::flowNames(), m_flow));
    bottom->addWidget(options(QStringLiteral("&Echo"), QStringLiteral("optEcho"),
                              PortPreferences::echoNames(), m_echo));

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &PortSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &PortSettingsDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(preferences);
    layout->addLayout(bottom);
    layout->addLayout(buttons);

    showCurrentValues();
    // The size is settled first so that width() and height() below give the final size for
    // centring.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
}

void PortSettingsDialog::showCurrentValues()
{
    SerialLine &line = m_session.line();
    const PortPreferences::ShownSettings shown = PortPreferences::showSettings(line.settings());
    m_speed->setEditText(shown.speed);
    // An index of -1 for an unknown parity letter leaves no parity selected.
    m_parity->setCurrentIndex(shown.parityIndex);
    m_dataBits->setEditText(shown.dataBits);
    m_stopBits->setEditText(shown.stopBits);
    m_port->setCurrentIndex(line.commPort() - 1);
    // A handshaking value with no matching button leaves every flow button unchecked.
    if (QAbstractButton *flow = m_flow->button(line.handshaking()))
        flow->setChecked(true);
    m_echo->button(m_session.echoFlag() ? 1 : 0)->setChecked(true);
}

void PortSettingsDialog::accept()
{
    PortPreferences::Choice choice;
    choice.port = m_port->currentIndex() + 1;
    choice.speed = m_speed->currentText();
    choice.parity = m_parity->currentText();
    choice.dataBits = m_dataBits->currentText();
    choice.stopBits = m_stopBits->currentText();
    // When no flow button is checked, checkedId() is -1, which is turned into handshaking 0.
    choice.handshaking = qMax(0, m_flow->checkedId());
    choice.echo = m_echo->checkedId() == 1;
    bool echo = m_session.echoFlag();
    const bool applied = PortPreferences::applyChoice(choice, m_session.line(), echo, m_operator);
    m_session.setEchoFlag(echo);
    // The dialog stays open when applying failed, so the user can correct the values; the error
    // has already been shown.
    if (applied)
        QDialog::accept();
}
