// The port settings dialog, its store and the start-up application of the stored values.
#include "common/UserSettings.h"
#include "link/PortPreferences.h"
#include "link/PortSettingsDialog.h"
#include "support/TerminalFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    QComboBox *list(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QComboBox *>(QLatin1String(name));
    }
    QTemporaryDir m_dir;
};

void PortSettingsTest::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void PortSettingsTest::init()
{
    openUserSettings()->clear();
}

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
    QCOMPARE(list(dialog, "cboPort")->currentText(), QStringLiteral("Com1"));
    QCOMPARE(list(dialog, "cboPort")->count(), 16);
    QVERIFY(dialog->findChild<QRadioButton *>("optFlow_2")->isChecked());
    QVERIFY(dialog->findChild<QRadioButton *>("optEcho_0")->isChecked());

    list(dialog, "cboSpeed")->setEditText(" 38400 ");
    dialog->findChild<QRadioButton *>("optEcho_1")->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    QVERIFY(alive.isNull() || !alive->isVisible());
    QCOMPARE(f.line.settings(), QStringLiteral("38400,n,8,1.5"));
    QVERIFY(f.session().echoFlag());
    const auto store = openUserSettings();
    QCOMPARE(store->value("Properties/Settings").toString(), QStringLiteral("38400,n,8,1.5"));
    QCOMPARE(store->value("Properties/CommPort").toString(), QStringLiteral("1"));
    QCOMPARE(store->value("Properties/Handshaking").toString(), QStringLiteral("2"));
    QCOMPARE(store->value("Properties/Echo").toString(), QStringLiteral("True"));
    delete alive.data();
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
    QCOMPARE(f.line.settings(), QStringLiteral("19200,n,8,1"));
    QCOMPARE(f.line.commPort(), 1);
    QCOMPARE(f.line.handshaking(), 0);
    QVERIFY(!f.session().echoFlag());
    QVERIFY(openUserSettings()->allKeys().isEmpty());
}

void PortSettingsTest::refusedValueWarnsAndKeepsTheDialogOpen()
{
    TerminalFixture f;
    auto *dialog = new PortSettingsDialog(f.session(), f.op);
    QPointer<PortSettingsDialog> alive(dialog);
    dialog->show();
    list(dialog, "cboSpeed")->setEditText("fast");
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    QVERIFY(alive && alive->isVisible());
    QCOMPARE(f.op.messages().size(), 1);
    QCOMPARE(f.op.messages().first().text, QStringLiteral("Invalid property value"));
    QCOMPARE(f.op.messages().first().icon, Operator::Icon::Warning);
    QVERIFY(openUserSettings()->allKeys().isEmpty());
    delete alive.data();
}

void PortSettingsTest::portChangeReopensAnOpenPort()
{
    TerminalFixture f;
    QVERIFY(f.line.open());
    bool echo = false;
    PortPreferences::Choice choice;
    choice.port = 3;
    choice.speed = "19200";
    choice.parity = "None";
    choice.dataBits = "8";
    choice.stopBits = "1";
    QVERIFY(PortPreferences::applyChoice(choice, f.line, echo, f.op));
    QCOMPARE(f.line.commPort(), 3);
    QVERIFY(f.line.isOpen());
    QCOMPARE(f.line.history(), QStringList({"open", "close", "open"}));
    QCOMPARE(openUserSettings()->value("Properties/CommPort").toString(), QStringLiteral("3"));
}

void PortSettingsTest::startUpAppliesTheStoredValues()
{
    {
        const auto store = openUserSettings();
        store->setValue("Properties/Settings", "38400,N,8,1");
        store->setValue("Properties/CommPort", "2");
        store->setValue("Properties/Handshaking", "1");
        store->setValue("Properties/Echo", "False");
    }
    TerminalFixture f;
    f.terminal.start();
    QCOMPARE(f.panel().text("BuFFer_Out"), QStringLiteral("False 1 2 38400,N,8,1"));
    QCOMPARE(f.line.settings(), QStringLiteral("38400,n,8,1"));
    QCOMPARE(f.line.commPort(), 2);
    QCOMPARE(f.line.handshaking(), 1);
    QVERIFY(!f.session().echoFlag()); // echo is not applied
    QVERIFY(f.op.messages().isEmpty());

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
        store->setValue("Properties/Settings", "junk");
        store->setValue("Properties/CommPort", "4");
    }
    TerminalFixture f;
    f.terminal.start();
    QCOMPARE(f.panel().text("BuFFer_Out"), QStringLiteral("junk"));
    QCOMPARE(f.line.commPort(), 1);
    QCOMPARE(f.op.messages().size(), 1);
    QCOMPARE(f.op.messages().first().icon, Operator::Icon::Warning);
}

QTEST_MAIN(PortSettingsTest)
#include "tst_portsettings.moc"
