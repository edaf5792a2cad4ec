// The port settings dialog, its store and the start-up application of the stored values.
#include "common/UserSettings.h"
#include "link/PortPreferences.h"
#include "link/QtSerialLine.h"
#include "link/SerialDevices.h"
#include "link/ui/PortSettingsDialog.h"
#include "support/PtyPair.h"
#include "support/TerminalFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is one Qt Test case, run in declaration order. initTestCase() runs once before
// them all and init() before each one. A slot ending in _data fills the rows for the slot of the
// same name, which then runs once per row.
class PortSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void showsSettingsTexts_data();
    void showsSettingsTexts();
    void dialogShowsTheLineAndStoresAllFourKeysOnOk();
    void cancelChangesNothing();
    void refusedValueWarnsAndKeepsTheDialogOpen();
    void portChangeReopensAnOpenPort();
    void startUpAppliesTheStoredValues();
    void startUpStopsAtARefusedSettingsString();
    void deviceBindings();
    void connectFailuresNameThePortDeviceAndReason();

private:
    // Finds a combo box among the dialog's children by object name. It returns null when no child
    // combo box has that name.
    QComboBox *list(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QComboBox *>(QLatin1String(name));
    }
    // Holds the native user-scope settings for the whole run, so the tests never read or write the
    // real user's stored preferences. QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_dir;
};

void PortSettingsTest::initTestCase()
{
    // Runs once before any test, so settings stored in native format at user scope land in the
    // temporary directory and not in the user's own configuration.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void PortSettingsTest::init()
{
    // Starting every test from an empty store is what lets cancelChangesNothing and the refusal
    // test check that no key at all was written.
    openUserSettings()->clear();
}

// Each row pairs a settings string with the four texts the dialog should show for it. Parity is a
// combo index: "n" and "N" both give 2, "e" gives 0 and "s" gives 4, while an unknown letter gives
// -1. A string with no comma leaves speed and data bits empty and shows the whole string as stop
// bits, as the "short" and "one character" rows show.
void PortSettingsTest::showsSettingsTexts_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("dataBits");
    QTest::addColumn<QString>("stopBits");
    QTest::newRow("one and a half") << "19200,n,8,1.5"
                                    << "19200" << 2 << "8"
                                    << "1.5";
    QTest::newRow("upper case") << "19200,N,8,1"
                                << "19200" << 2 << "8"
                                << "1";
    QTest::newRow("even, two") << "500000,e,7,2"
                               << "500000" << 0 << "7"
                               << "2";
    QTest::newRow("space parity") << "38400,s,8,1"
                                  << "38400" << 4 << "8"
                                  << "1";
    QTest::newRow("unknown letter") << "19200,x,8,1"
                                    << "19200" << -1 << "8"
                                    << "1";
    QTest::newRow("empty") << ""
                           << "" << -1 << ""
                           << "";
    QTest::newRow("short") << "1.5"
                           << "" << -1 << ""
                           << "1.5";
    QTest::newRow("one character") << "n"
                                   << "" << -1 << ""
                                   << "n";
}

// QTEST compares each shown field with the column of the same name in the current row, so every
// row is checked field by field.
void PortSettingsTest::showsSettingsTexts()
{
    QFETCH(QString, settings);
    const PortPreferences::ShownSettings shown = PortPreferences::showSettings(settings);
    QTEST(shown.speed, "speed");
    QTEST(shown.parityIndex, "parity");
    QTEST(shown.dataBits, "dataBits");
    QTEST(shown.stopBits, "stopBits");
}

void PortSettingsTest::dialogShowsTheLineAndStoresAllFourKeysOnOk()
{
    TerminalFixture f;
    // The values are set on the line before the dialog is built, so the checks below show the
    // dialog reading the line's current settings and handshaking.
    QVERIFY(f.line.setSettings("19200,n,8,1.5"));
    QVERIFY(f.line.setHandshaking(2));
    auto *dialog = new PortSettingsDialog(f.session(), f.op);
    QPointer<PortSettingsDialog> alive(dialog);
    dialog->show();
    QCOMPARE(dialog->objectName(), QStringLiteral("frmProperties"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("CommPort Properties"));
    QCOMPARE(list(dialog, "cboSpeed")->currentText(), QStringLiteral("19200"));
    QCOMPARE(list(dialog, "cboParity")->currentText(), QStringLiteral("None"));
    QCOMPARE(list(dialog, "cboDataBits")->currentText(), QStringLiteral("8"));
    QCOMPARE(list(dialog, "cboStopBits")->currentText(), QStringLiteral("1.5"));
    // The port list has 16 entries and starts at Com1, which is the fixture line's port.
    QCOMPARE(list(dialog, "cboPort")->currentText(), QStringLiteral("Com1"));
    QCOMPARE(list(dialog, "cboPort")->count(), 16);
    QVERIFY(dialog->findChild<QRadioButton *>("optFlow_2")->isChecked());
    QVERIFY(dialog->findChild<QRadioButton *>("optEcho_0")->isChecked());

    // The speed is typed with spaces around it. The stored "38400,n,8,1.5" shows they are trimmed
    // and the other three parts are kept as the line had them.
    list(dialog, "cboSpeed")->setEditText(" 38400 ");
    dialog->findChild<QRadioButton *>("optEcho_1")->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    // After OK the dialog is either deleted, which nulls the QPointer, or hidden; either outcome
    // passes.
    QVERIFY(alive.isNull() || !alive->isVisible());
    // OK writes all four keys as strings, even though only speed and echo changed: the handshaking
    // of 2 set earlier is stored too, and echo is stored as "True".
    QCOMPARE(f.line.settings(), QStringLiteral("38400,n,8,1.5"));
    const auto store = openUserSettings();
    QCOMPARE(store->value("Properties/Settings").toString(), QStringLiteral("38400,n,8,1.5"));
    QCOMPARE(store->value("Properties/CommPort").toString(), QStringLiteral("1"));
    QCOMPARE(store->value("Properties/Handshaking").toString(), QStringLiteral("2"));
    QCOMPARE(store->value("Properties/Echo").toString(), QStringLiteral("True"));
    // Deleting a null pointer does nothing, so this is harmless if the dialog already deleted
    // itself.
    delete alive.data();

    // Opened again, the dialog shows the echo choice that was stored, so OK keeps it.
    PortSettingsDialog again(f.session(), f.op);
    // Opens a second dialog on the same session to check that it reads the echo value from the
    // store.
    again.show();
    QVERIFY(again.findChild<QRadioButton *>("optEcho_1")->isChecked());
    QTest::mouseClick(again.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    QCOMPARE(openUserSettings()->value("Properties/Echo").toString(), QStringLiteral("True"));
}

void PortSettingsTest::cancelChangesNothing()
{
    TerminalFixture f;
    auto *dialog = new PortSettingsDialog(f.session(), f.op);
    dialog->show();
    list(dialog, "cboPort")->setCurrentIndex(5);
    list(dialog, "cboSpeed")->setEditText("500000");
    list(dialog, "cboDataBits")->setEditText("7");
    list(dialog, "cboParity")->setCurrentIndex(0);
    list(dialog, "cboStopBits")->setEditText("2");
    dialog->findChild<QRadioButton *>("optFlow_1")->setChecked(true);
    dialog->findChild<QRadioButton *>("optEcho_1")->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    // Every control was changed before Cancel, yet the line keeps the fixture's defaults:
    // 19200,n,8,1 on port 1 with handshaking 0.
    QCOMPARE(f.line.settings(), QStringLiteral("19200,n,8,1"));
    QCOMPARE(f.line.commPort(), 1);
    QCOMPARE(f.line.handshaking(), 0);
    QVERIFY(openUserSettings()->allKeys().isEmpty());
}

void PortSettingsTest::refusedValueWarnsAndKeepsTheDialogOpen()
{
    TerminalFixture f;
    auto *dialog = new PortSettingsDialog(f.session(), f.op);
    QPointer<PortSettingsDialog> alive(dialog);
    dialog->show();
    // "fast" is not a number, so OK must warn the operator and leave the dialog open instead of
    // closing it.
    list(dialog, "cboSpeed")->setEditText("fast");
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    QVERIFY(alive && alive->isVisible());
    // Exactly one warning is recorded, and nothing is stored, because OK stopped at the refused
    // value.
    QCOMPARE(f.op.messages().size(), 1);
    QCOMPARE(f.op.messages().first().text, QStringLiteral("Invalid property value"));
    QCOMPARE(f.op.messages().first().icon, Operator::Icon::Warning);
    QVERIFY(openUserSettings()->allKeys().isEmpty());
    delete alive.data();
}

void PortSettingsTest::portChangeReopensAnOpenPort()
{
    TerminalFixture f;
    // The line is opened first, so the port change has to close it and open it again on the new
    // port, as the history check shows.
    QVERIFY(f.line.open());
    PortPreferences::Choice choice;
    choice.port = 3;
    choice.speed = "19200";
    choice.parity = "None";
    choice.dataBits = "8";
    choice.stopBits = "1";
    // applyChoice is called directly, without the dialog. It returns true when the line took the
    // choice and the port was stored.
    QVERIFY(PortPreferences::applyChoice(choice, f.line, f.op));
    QCOMPARE(f.line.commPort(), 3);
    QVERIFY(f.line.isOpen());
    QCOMPARE(f.line.history(), QStringList({"open", "close", "open"}));
    QCOMPARE(openUserSettings()->value("Properties/CommPort").toString(), QStringLiteral("3"));

    // A port that cannot be opened: one sentence naming it and why, and the old port back.
    f.line.close();
    // The line is reopened on port 3 before the device is made unavailable, so the failed switch
    // has a working port to go back to.
    QVERIFY(f.line.open());
    f.line.setDeviceAvailable(false);
    choice.port = 4;
    // The open on port 4 fails, so applyChoice returns false and the line stays on port 3.
    QVERIFY(!PortPreferences::applyChoice(choice, f.line, f.op));
    QCOMPARE(f.line.commPort(), 3);
    QCOMPARE(f.op.messages().size(), 1);
    // The message gives the port number, then the line's device path in parentheses ("(memory)"
    // for the fixture line), then the reason.
    QCOMPARE(f.op.messages().first().text,
             QStringLiteral("Com 4 ((memory)) cannot be opened: the device is not there: is the "
                            "adapter plugged in?"));
}

void PortSettingsTest::startUpAppliesTheStoredValues()
{
    {
        const auto store = openUserSettings();
        // The settings are stored with an upper-case N. The line later reports "n", while the
        // panel shows the stored text as it is.
        store->setValue("Properties/Settings", "38400,N,8,1");
        store->setValue("Properties/CommPort", "2");
        store->setValue("Properties/Handshaking", "1");
        store->setValue("Properties/Echo", "False");
    }
    TerminalFixture f;
    f.terminal.start();
    // The panel buffer joins the stored echo, handshaking, port and settings with single spaces,
    // in that order.
    QCOMPARE(f.panel().text("BuFFer_Out"), QStringLiteral("False 1 2 38400,N,8,1"));
    QCOMPARE(f.line.settings(), QStringLiteral("38400,n,8,1"));
    QCOMPARE(f.line.commPort(), 2);
    QCOMPARE(f.line.handshaking(), 1);
    QVERIFY(f.op.messages().isEmpty());

    // The fresh fixture is built before the store is cleared. Its empty result therefore shows the
    // store is read when start() runs: four empty values joined by spaces give three spaces, and
    // the line keeps its default settings.
    TerminalFixture fresh;
    openUserSettings()->clear();
    fresh.terminal.start();
    QCOMPARE(fresh.panel().text("BuFFer_Out"), QStringLiteral("   "));
    QCOMPARE(fresh.line.settings(), QStringLiteral("19200,n,8,1"));
}

void PortSettingsTest::startUpStopsAtARefusedSettingsString()
{
    {
        const auto store = openUserSettings();
        // "junk" is refused as a settings string, while the stored port of 4 is a valid value.
        store->setValue("Properties/Settings", "junk");
        store->setValue("Properties/CommPort", "4");
    }
    TerminalFixture f;
    f.terminal.start();
    QCOMPARE(f.panel().text("BuFFer_Out"), QStringLiteral("junk"));
    // The port stays 1 even though 4 was stored, so start-up stops at the refused settings before
    // it applies the port, and it warns once.
    QCOMPARE(f.line.commPort(), 1);
    QCOMPARE(f.op.messages().size(), 1);
    QCOMPARE(f.op.messages().first().icon, Operator::Icon::Warning);
}

void PortSettingsTest::deviceBindings()
{
    // Clearing the environment variable for Com 3 keeps an outside value from overriding the
    // binding this test stores.
    qunsetenv("QUORVANTA_COM3");
    // The two pseudo-terminal pairs act as two real devices that can be opened.
    PtyPair first, second;
    QVERIFY(first.isValid() && second.isValid());
    TerminalFixture f;
    // The port list's index is the port number minus one, so Com 3 is index 2. The device text is
    // typed into the editable device list.
    const auto choose = [this](QWidget *dialog, int port, const QString &device) {
        list(dialog, "cboPort")->setCurrentIndex(port - 1);
        QComboBox *devices = list(dialog, "cboDevice");
        devices->setEditText(device);
    };

    // Com 3 bound to the first adapter: OK stores it, and Com 3 opens it from then on.
    auto *dialog = new PortSettingsDialog(f.session(), f.op);
    dialog->show();
    choose(dialog, 3, first.slavePath());
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    QCOMPARE(SerialDevices::resolve(3), first.slavePath());
    // A separate line, set only to Com 3, opens the bound device, which shows the binding is
    // stored and not held by the dialog.
    QtSerialLine line;
    QVERIFY(line.setCommPort(3));
    QVERIFY(line.open());
    QCOMPARE(line.devicePath(), first.slavePath());
    line.close();

    // Reopened, Com 3 shows its device; Cancel after choosing the other leaves the binding.
    dialog = new PortSettingsDialog(f.session(), f.op);
    dialog->show();
    list(dialog, "cboPort")->setCurrentIndex(2);
    QComboBox *devices = list(dialog, "cboDevice");
    // The device list keeps the device path as item data, apart from the text it displays.
    QCOMPARE(devices->currentData().toString(), first.slavePath());
    choose(dialog, 3, second.slavePath());
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    QCOMPARE(SerialDevices::resolve(3), first.slavePath());

    // A bound device that is not there is listed as not present.
    SerialDevices::bind(4, QStringLiteral("/dev/ttyUSB-gone"));
    dialog = new PortSettingsDialog(f.session(), f.op);
    dialog->show();
    list(dialog, "cboPort")->setCurrentIndex(3);
    devices = list(dialog, "cboDevice");
    // The entry text starts with the bound path and marks it as not present, instead of dropping
    // it.
    QVERIFY(devices->currentText().startsWith("/dev/ttyUSB-gone"));
    QVERIFY(devices->currentText().contains("(not present)"));

    // The environment variable wins, and the dialog says so.
    qputenv("QUORVANTA_COM4", second.slavePath().toLocal8Bit());
    list(dialog, "cboPort")->setCurrentIndex(0);
    list(dialog, "cboPort")->setCurrentIndex(3);
    QCOMPARE(devices->currentData().toString(), second.slavePath());
    // With the environment variable in force, the device list is disabled and a note names the
    // variable.
    QVERIFY(!devices->isEnabled());
    QVERIFY(dialog->findChild<QLabel *>("lblDeviceNote")->text().contains("QUORVANTA_COM4"));
    qunsetenv("QUORVANTA_COM4");
    delete dialog;
}

void PortSettingsTest::connectFailuresNameThePortDeviceAndReason()
{
    // A device that is not there.
    ScriptedOperator op;
    ManualClock clock;
    QtSerialLine line;
    // Com 2 is pointed at a path that does not exist, through its environment variable.
    qputenv("QUORVANTA_COM2", "/dev/ttyUSB-not-plugged");
    QVERIFY(line.setCommPort(2));
    // The Terminal is built from its parts here, not from the fixture, so it uses a QtSerialLine
    // that really tries to open the device.
    Terminal terminal(line, op, clock);
    terminal.session().connectLink();
    QCOMPARE(op.messages().size(), 1);
    QVERIFY(op.messages().first().text.contains(
        "Com 2 (/dev/ttyUSB-not-plugged): the device is not there: is the adapter plugged in?"));
    qunsetenv("QUORVANTA_COM2");

    // A device this user may not open.
    PtyPair pty;
    // Removing every permission from the pseudo-terminal device should make opening it fail. The
    // probe below checks whether it does.
    QFile::setPermissions(pty.slavePath(), QFileDevice::Permissions());
    QFile probe(pty.slavePath());
    // If the probe still opens the device, this user is not held back by file permissions, so the
    // refusal case cannot be shown and the test is skipped.
    if (probe.open(QIODevice::ReadWrite))
        QSKIP("this user (root) opens any device, so a permission refusal cannot be shown");
    qputenv("QUORVANTA_COM2", pty.slavePath().toLocal8Bit());
    // Clears the first case's message so first() refers to the permission failure.
    op.clear();
    terminal.session().connectLink();
    // The permission message names the group to join and the device path.
    QVERIFY(op.messages().first().text.contains("dialout"));
    QVERIFY(op.messages().first().text.contains(pty.slavePath()));
    qunsetenv("QUORVANTA_COM2");
}

QTEST_MAIN(PortSettingsTest)
#include "tst_portsettings.moc"
