#include "app/MainWindow.h"
#include "support/TerminalFixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void carriesItsNameCaptionAndMenus();
    void rendersThePanelOnNamedControls();
};

void MainWindowTest::carriesItsNameCaptionAndMenus()
{
    TerminalFixture f;
    MainWindow window(f.terminal);
    QCOMPARE(window.objectName(), QStringLiteral("form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral(" Quorvanta Vyn"));
    const struct
    {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
    } entries[] = {{"COM1", "Connect System", QKeySequence(Qt::Key_F1)},
                   {"properties", "Properties", QKeySequence(Qt::CTRL | Qt::Key_P)},
                   {"disconnect", "&Disconnect", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                   {"Save_Maps", "Save Maps", QKeySequence(Qt::CTRL | Qt::Key_M)},
                   {"LoadLOG", "Load ECU Log", QKeySequence()},
                   {"ViewLog", "View ECU Log", QKeySequence()},
                   {"exit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_F4)}};
    for (const auto &e : entries) {
        QAction *action = window.action(QLatin1String(e.name));
        QVERIFY2(action, e.name);
        QCOMPARE(action->text(), QLatin1String(e.caption));
        QCOMPARE(action->shortcut(), e.shortcut);
    }
}

void MainWindowTest::rendersThePanelOnNamedControls()
{
    TerminalFixture f;
    MainWindow window(f.terminal);
    f.terminal.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *lcd = window.findChild<QLabel *>("LCD_1");
    QVERIFY(lcd);
    QCOMPARE(lcd->text(), QStringLiteral("NO CONNECTION"));
    QCOMPARE(window.findChild<QPushButton *>("LOGonOFF")->text(), QStringLiteral("Connect"));
    QVERIFY(!window.findChild<QWidget *>("DataFRAME")->isVisible());
    QVERIFY(window.findChild<QWidget *>("Frame1")->isVisible());

    // The Connect button opens the line and the layout follows.
    QTest::mouseClick(window.findChild<QPushButton *>("LOGonOFF"), Qt::LeftButton);
    QVERIFY(f.line.isOpen());
    QCOMPARE(f.line.written(), QByteArray("*"));
    QCOMPARE(lcd->text(), QStringLiteral("<--Connecting-->"));
    QCOMPARE(window.findChild<QPushButton *>("LOGonOFF")->text(), QStringLiteral("Disconnect"));
    QVERIFY(window.findChild<QWidget *>("DataFRAME")->isVisible());
    QVERIFY(!window.action("properties")->isEnabled());
    QVERIFY(window.action("COM1")->isChecked());
    QVERIFY(!window.action("disconnect")->isChecked());

    window.action("disconnect")->trigger();
    QCOMPARE(f.line.written(), QByteArray("*q"));
    QVERIFY(!f.line.isOpen());
    QCOMPARE(lcd->text(), QStringLiteral("NO CONNECTION"));
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
