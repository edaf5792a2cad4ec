/*
 * Builds the port properties dialog and fills it from the line through showCurrentValues. The
 * device list, the note and the reconnect controls follow the selected port through
 * showDeviceOfPort. A device or reconnect choice the user makes goes only into the per-port maps
 * m_bindings and m_reconnectChoices. accept applies the line settings through
 * PortPreferences::applyChoice, and only if that succeeds does it store every recorded binding and
 * reconnect choice. m_showing is set while the code fills the controls, so the change handlers do
 * not record those fills as choices.
 */
#include "PortSettingsDialog.h"

#include "link/LinkSession.h"
#include "link/PortPreferences.h"
#include "link/SerialDevices.h"
#include "link/SerialLine.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QComboBox *makeList(const QString &name, const QStringList &entries, bool editable)
{
    auto *list = new QComboBox;
    list->setObjectName(name);
    list->addItems(entries);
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

// Radio button i gets id i in the group and a name such as "optFlow_0", so checkedId() is the
// index into entries.
QGroupBox *options(const QString &caption, const QString &name, const QStringList &entries,
                   QButtonGroup *group)
{
    auto *box = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < entries.size(); ++i) {
        auto *option = new QRadioButton(entries[i]);
        option->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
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
    // The dialog deletes itself when closed, including after accept.
    setAttribute(Qt::WA_DeleteOnClose);

    // The port list is not editable, and index i stands for Com i+1.
    m_port = makeList(QStringLiteral("cboPort"), PortPreferences::portNames(), false);
    // The line settings lists are editable; their text goes to applyChoice as typed.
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

    // Editable so that a path not among the present devices can be typed in.
    m_device = makeList(QStringLiteral("cboDevice"), {}, true);
    m_device->setMinimumContentsLength(36);
    m_device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *refresh = new QPushButton(QStringLiteral("&Refresh"));
    refresh->setObjectName(QStringLiteral("cmdRefresh"));
    m_deviceNote = new QLabel;
    m_deviceNote->setObjectName(QStringLiteral("lblDeviceNote"));
    m_deviceNote->setWordWrap(true);
    m_reconnect = new QCheckBox(QStringLiteral("Reconnect when the adapter comes back"));
    m_reconnect->setObjectName(QStringLiteral("chkReconnect"));
    m_reconnectSeconds = new QSpinBox;
    m_reconnectSeconds->setObjectName(QStringLiteral("spnReconnectSeconds"));
    m_reconnectSeconds->setRange(1, PortPreferences::Reconnect::maxSeconds);
    m_reconnectSeconds->setSuffix(QStringLiteral(" s"));
    m_reconnectSeconds->setPrefix(QStringLiteral("wait up to "));
    auto *deviceBox = new QGroupBox(QStringLiteral("Device:"));
    auto *deviceLayout = new QGridLayout(deviceBox);
    deviceLayout->addWidget(m_device, 0, 0);
    deviceLayout->addWidget(refresh, 0, 1);
    deviceLayout->addWidget(m_deviceNote, 1, 0, 1, 2);
    deviceLayout->addWidget(m_reconnect, 2, 0);
    deviceLayout->addWidget(m_reconnectSeconds, 2, 1);
    // Both reconnect controls feed the same handler, which records the pair together.
    connect(m_reconnect, &QCheckBox::toggled, this, &PortSettingsDialog::reconnectChosen);
    connect(m_reconnectSeconds, &QSpinBox::valueChanged, this,
            &PortSettingsDialog::reconnectChosen);
    connect(refresh, &QPushButton::clicked, this, &PortSettingsDialog::refreshDevices);
    // Switching the port redraws the device and reconnect controls for the newly selected port.
    connect(m_port, &QComboBox::currentIndexChanged, this, &PortSettingsDialog::showDeviceOfPort);
    // currentTextChanged fires while typing and also while showDeviceOfPort fills the list;
    // deviceChosen ignores the fills through m_showing.
    connect(m_device, &QComboBox::currentTextChanged, this, &PortSettingsDialog::deviceChosen);

    auto *top = new QHBoxLayout;
    top->addWidget(framed(QStringLiteral("Port:"), m_port));
    top->addWidget(deviceBox, 1);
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

    // The controls are filled before adjustSize, so the size fits what they hold.
    showCurrentValues();
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres the dialog using the width and height of the primary screen's geometry.
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
}

void PortSettingsDialog::showCurrentValues()
{
    SerialLine &line = m_session.line();
    const PortPreferences::ShownSettings shown = PortPreferences::showSettings(line.settings());
    m_speed->setEditText(shown.speed);
    m_parity->setCurrentIndex(shown.parityIndex);
    m_dataBits->setEditText(shown.dataBits);
    m_stopBits->setEditText(shown.stopBits);
    // Com 1 is index 0.
    m_port->setCurrentIndex(line.commPort() - 1);
    // A handshaking mode with no button leaves none checked, and accept then takes qMax(0, -1) =
    // 0.
    if (QAbstractButton *flow = m_flow->button(line.handshaking()))
        flow->setChecked(true);
    // Echo button 1 means echo on.
    m_echo->button(PortPreferences::storedEcho() ? 1 : 0)->setChecked(true);
    // Called outright because setCurrentIndex emits nothing when the index does not change, for
    // example Com 1 on a list already at index 0.
    showDeviceOfPort();
}

void PortSettingsDialog::refreshDevices()
{
    showDeviceOfPort();
}

void PortSettingsDialog::showDeviceOfPort()
{
    // The list: the devices present, and the port's own device when it is not among them.
    const int port = m_port->currentIndex() + 1;
    const QString override = SerialDevices::environmentOverride(port);
    // Order: the environment override, then a choice not yet stored from this dialog, then resolve
    // with the stored binding or the platform default.
    const QString device = !override.isEmpty()         ? override
                           : m_bindings.contains(port) ? m_bindings.value(port)
                                                       : SerialDevices::resolve(port);
    // Set while the list is cleared and refilled, so deviceChosen and reconnectChosen do not
    // record these changes.
    m_showing = true;
    m_device->clear();
    QList<SerialDevices::Device> devices = SerialDevices::present();
    const bool listed = std::any_of(devices.begin(), devices.end(),
                                    [&](const auto &d) { return d.path == device; });
    // A bound device that is unplugged comes back from describe with present false and is put
    // first, marked "(not present)". An empty device adds no entry.
    if (!listed && !device.isEmpty())
        devices.prepend(SerialDevices::describe(device));
    for (const SerialDevices::Device &d : devices) {
        QString text = d.path;
        if (!d.present)
            text += QStringLiteral("   (not present)");
        else if (!d.description.isEmpty())
            text += QStringLiteral("   ") + d.description;
        // The item data holds the bare path, so findData matches by path while the text also
        // carries the description.
        m_device->addItem(text, d.path);
    }
    m_device->setCurrentIndex(m_device->findData(device));
    // While the override is set the list is disabled, since the override wins whatever is chosen.
    m_device->setEnabled(override.isEmpty());
    // An unstored choice from this dialog comes first, then the stored setting.
    const PortPreferences::Reconnect reconnect = m_reconnectChoices.contains(port)
                                                     ? m_reconnectChoices.value(port)
                                                     : PortPreferences::storedReconnect(port);
    m_reconnect->setChecked(reconnect.on);
    m_reconnectSeconds->setValue(reconnect.timeoutSeconds);
    m_reconnectSeconds->setEnabled(reconnect.on);
    m_deviceNote->setText(
        override.isEmpty() ? QString()
                           : QStringLiteral("%1 is set: Com %2 opens %3 whatever is chosen here.")
                                 .arg(SerialDevices::environmentVariable(port))
                                 .arg(port)
                                 .arg(override));
    m_showing = false;
}

void PortSettingsDialog::deviceChosen()
{
    if (m_showing)
        return;
    const int port = m_port->currentIndex() + 1;
    // A listed entry stands for its path; a typed text is the path itself.
    const int index = m_device->findText(m_device->currentText());
    const QString path =
        index >= 0 ? m_device->itemData(index).toString() : m_device->currentText().trimmed();
    // A later choice for the same port replaces the earlier one.
    m_bindings[port] = path;
}

void PortSettingsDialog::reconnectChosen()
{
    // The seconds follow the checkbox even while the controls are being filled.
    m_reconnectSeconds->setEnabled(m_reconnect->isChecked());
    if (m_showing)
        return;
    m_reconnectChoices[m_port->currentIndex() + 1] = {m_reconnect->isChecked(),
                                                      m_reconnectSeconds->value()};
}

void PortSettingsDialog::accept()
{
    PortPreferences::Choice choice;
    choice.port = m_port->currentIndex() + 1;
    choice.speed = m_speed->currentText();
    choice.parity = m_parity->currentText();
    choice.dataBits = m_dataBits->currentText();
    choice.stopBits = m_stopBits->currentText();
    // checkedId() is -1 when no button is checked, which gives 0.
    choice.handshaking = qMax(0, m_flow->checkedId());
    choice.echo = m_echo->checkedId() == 1;
    // When applyChoice refuses the choice, the dialog stays open and no bindings or reconnect
    // choices are stored.
    if (!PortPreferences::applyChoice(choice, m_session.line(), m_operator))
        return;
    // Every port visited in this dialog is stored, not only the selected one.
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it)
        SerialDevices::bind(it.key(), it.value());
    for (auto it = m_reconnectChoices.cbegin(); it != m_reconnectChoices.cend(); ++it)
        PortPreferences::storeReconnect(it.key(), it.value());
    QDialog::accept();
}
