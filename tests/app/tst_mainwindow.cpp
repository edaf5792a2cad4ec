/*
 * Qt Test cases for the main window. Most cases build it over a TerminalFixture, whose line
 * records what is written and takes fed screens; one case drives a simulator process through a
 * real serial line. Each case builds a MainWindow from a terminal and a sound player, starts the
 * terminal and shows the window. It then triggers actions, clicks buttons or feeds screens, and
 * checks labels, dials, written bytes and frame counts. verifyWindowShowsPanel compares named
 * widgets with the ControlPanel, and the PanelBinder's framesRendered and missingControls measure
 * frame pacing and names written that have no widget.
 */
#include "app/MainControls.h"
#include "app/ui/MainWindow.h"
#include "common/FramePacer.h"
#include "common/ui/PanelBinder.h"
#include "common/UserSettings.h"
#include "common/Wait.h"
#include "console/ChartControls.h"
#include "console/ui/MapChartView.h"
#include "link/QtSerialLine.h"
#include "live/ui/GaugeDial.h"
#include "live/ui/LedBar.h"
#include "live/ui/StripChart.h"
#include "support/Screens.h"
#include "support/SimProcess.h"
#include "support/TerminalFixture.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/TransferLog.h"
#include "transfer/ui/ProgrammerWindow.h"

#include <QLCDNumber>
#include <QTemporaryDir>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Every named label and dial of the window shows what the panel holds for it; returns how
// many controls were compared.
int verifyWindowShowsPanel(MainWindow &window, ControlPanel &panel)
{
    // Each match adds 1 and each mismatch subtracts 1000, so a single wrong control sinks the
    // total: 45 matches and 1 mismatch give 45 - 1000 = -955, which fails the callers' "> 40"
    // checks.
    int compared = 0;
    for (const ControlPanel::Control &c : panel.all()) {
        // Only controls for which the panel holds text are compared; a label with no Prop::Text is
        // skipped whatever it shows.
        if (auto *label = window.findChild<QLabel *>(c.name);
            label && c.has(ControlPanel::Prop::Text)) {
            if (label->text() != c.text)
                qWarning() << c.name << label->text() << "instead of" << c.text;
            compared += label->text() == c.text ? 1 : -1000;
        }
        if (auto *dial = window.findChild<GaugeDial *>(c.name);
            dial && c.has(ControlPanel::Prop::Value)) {
            // A dial counts as matching only when both its value and its caption agree with the
            // panel.
            if (dial->value() != c.value || dial->caption() != c.caption)
                qWarning() << c.name << dial->value() << dial->caption() << "instead of" << c.value
                           << c.caption;
            compared += dial->value() == c.value && dial->caption() == c.caption ? 1 : -1000;
        }
    }
    return compared;
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void carriesItsNameCaptionAndMenus();
    // QTEST_MAIN runs these slots in the order declared here, not in the order their bodies appear
    // below.
    void screensFasterThanTheFrameRateEndWithTheLastOnEveryControl();
    void rendersThePanelOnNamedControls();
    void liveStreamShowsOnTheInstruments();
    void stripChartMouseMovesTheCursor();
    void chartWithoutOpenGLShowsAMessage();
    void everyControlTheCoreWritesExists();
};

void MainWindowTest::carriesItsNameCaptionAndMenus()
{
    TerminalFixture f;
    // The terminal is never started here; the checks look only at the window's name, title and
    // menu actions.
    MainWindow window(f.terminal, f.sound);
    QCOMPARE(window.objectName(), QLatin1String(MainControls::window));
    QCOMPARE(window.windowTitle(), QStringLiteral(" Quorvanta Vyn"));
    const struct
    {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
    } entries[] = {
        {MainControls::connectEntry, "Connect System", QKeySequence(Qt::Key_F1)},
        {MainControls::propertiesEntry, "Properties", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {MainControls::disconnectEntry, "&Disconnect", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {MainControls::saveMapsEntry, "Save Maps", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {MainControls::loadEcuLogEntry, "Load ECU Log", QKeySequence()},
        {MainControls::viewEcuLogEntry, "View ECU Log", QKeySequence()},
        {MainControls::exitEntry, "Exit", QKeySequence(Qt::CTRL | Qt::Key_F4)}};
    for (const auto &e : entries) {
        QAction *action = window.action(QLatin1String(e.name));
        // QVERIFY2 leaves the test when the action is missing, so the lines after it never
        // dereference null.
        QVERIFY2(action, e.name);
        QCOMPARE(action->text(), QLatin1String(e.caption));
        QCOMPARE(action->shortcut(), e.shortcut);
    }
}

void MainWindowTest::rendersThePanelOnNamedControls()
{
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *lcd = window.findChild<QLabel *>(MainControls::displayLine1);
    QVERIFY(lcd);
    QCOMPARE(lcd->text(), QStringLiteral("NO CONNECTION"));
    QCOMPARE(window.findChild<QPushButton *>(MainControls::connectButton)->text(),
             QStringLiteral("Connect"));
    QVERIFY(!window.findChild<QWidget *>(MainControls::dataFrame)->isVisible());
    QVERIFY(window.findChild<QWidget *>(MainControls::helpFrame)->isVisible());

    // The Connect button opens the line and the layout follows.
    QTest::mouseClick(window.findChild<QPushButton *>(MainControls::connectButton), Qt::LeftButton);
    QVERIFY(f.line.isOpen());
    QCOMPARE(f.line.written(), QByteArray("*"));
    // The display text changes on a later frame, not during the click, so QTRY_COMPARE polls until
    // it appears or the default timeout passes.
    QTRY_COMPARE(lcd->text(), QStringLiteral("<--Connecting-->"));
    QCOMPARE(window.findChild<QPushButton *>(MainControls::connectButton)->text(),
             QStringLiteral("Disconnect"));
    QVERIFY(window.findChild<QWidget *>(MainControls::dataFrame)->isVisible());
    QVERIFY(!window.action(MainControls::propertiesEntry)->isEnabled());
    QVERIFY(window.action(MainControls::connectEntry)->isChecked());
    QVERIFY(!window.action(MainControls::disconnectEntry)->isChecked());

    window.action(MainControls::disconnectEntry)->trigger();
    QCOMPARE(f.line.written(), QByteArray("*q"));
    QVERIFY(!f.line.isOpen());
    QTRY_COMPARE(lcd->text(), QStringLiteral("NO CONNECTION"));
}

void MainWindowTest::screensFasterThanTheFrameRateEndWithTheLastOnEveryControl()
{
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    f.session().connectLink();
    // Waiting two frame times lets the frames caused by the connection settle before the counts
    // below start.
    QTest::qWait(2 * FramePacer::frameMs);

    // A burst: 64 screens in one read are shown in one frame, the last one on every control.
    QByteArray burst;
    for (int n = 0; n < 64; ++n)
        burst += movingScreen(n);
    quint64 frames = window.binder().framesRendered();
    f.line.feed(burst);
    const QByteArray last = movingScreen(63);
    // The 87 characters are the last screen's bytes 1 to 36 followed by 51 bytes from offset 1 +
    // 36 + 1 + 80 + 1 = 119. This skips byte 0, byte 37, the 80 bytes after it and byte 118; 36 +
    // 51 = 87.
    QCOMPARE(f.receiver().lastScreen().left(87),
             QString::fromLatin1(last.mid(1, 36) + last.mid(1 + 36 + 1 + 80 + 1, 51)));
    QTest::qWait(3 * FramePacer::frameMs);
    // Sixty-four screens fed at once may produce no more than two frames over three frame times.
    QVERIFY(window.binder().framesRendered() - frames <= 2);
    QVERIFY(verifyWindowShowsPanel(window, f.panel()) > 40);
    auto *rpm = window.findChild<GaugeDial *>(MainControls::rpmDial);
    // The dial's caption must equal the live RPM text with its padding trimmed.
    QCOMPARE(rpm->caption(), f.terminal.live().values().rpmText.trimmed());

    // A stream of a screen every two milliseconds: at most one frame per frame time, and the
    // last screen on every control one frame after it came.
    frames = window.binder().framesRendered();
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < 100; ++n) {
        f.line.feed(movingScreen(n));
        QTest::qWait(2);
    }
    const qint64 elapsed = clock.elapsed();
    QTest::qWait(2 * FramePacer::frameMs);
    const quint64 shown = window.binder().framesRendered() - frames;
    // One frame per frame time is allowed, plus 2 for a frame already pending and the one after
    // the stream ends. For example, 400 ms of stream at a 40 ms frame time allows 10 + 2 = 12.
    QVERIFY2(shown <= quint64(elapsed / FramePacer::frameMs + 2),
             qPrintable(QStringLiteral("%1 frames in %2 ms").arg(shown).arg(elapsed)));
    // At least two frames must appear, so pacing slows updates without starving them.
    QVERIFY(shown >= 2);
    QVERIFY(verifyWindowShowsPanel(window, f.panel()) > 40);
}

void MainWindowTest::liveStreamShowsOnTheInstruments()
{
    QTemporaryDir settings;
    // QSettings for this user scope are redirected into the temporary folder, so the run neither
    // reads nor changes the real user settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000"}));
    // These values set on the simulator are the ones the checks below expect: 3320 on the RPM
    // label and dial, and 95 on the Car3 dial.
    sim.command("rpm 3320");
    sim.command("water 95");
    // The simulator's device path is placed in the environment before the terminal and window are
    // built.
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    QtSerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    RecordingSoundPlayer sound;
    Terminal terminal(line, op, clock);
    MainWindow window(terminal, sound);
    terminal.start();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    window.action(MainControls::connectEntry)->trigger();
    // The wait limit is long because a real serial exchange with the simulator must produce a
    // whole screen first.
    QVERIFY(waitUntil([&] { return terminal.session().receiver().screenReady(); }, 100000).met);
    window.action("menu_Fuel")->trigger();
    auto *rpm = window.findChild<QLabel *>(MainControls::rpmLabel);
    auto *value = window.findChild<QLabel *>("REFS_1");
    auto *site = window.findChild<QLabel *>("points_1");
    QVERIFY(waitUntil([&] { return !value->text().isEmpty(); }, 100000).met);
    QTRY_COMPARE(rpm->text(), QStringLiteral("3320"));
    QCOMPARE(site->text(), QStringLiteral("28 Hg"));
    QVERIFY(window.findChild<QWidget *>(MainControls::refPointsFrame)->isVisible());
    QCOMPARE(window.findChild<QLabel *>(MainControls::displayLine1)->text().left(5),
             QStringLiteral("Fuel "));
    auto *dial = window.findChild<GaugeDial *>(MainControls::rpmDial);
    // For 3320 rpm the dial reads 3.32, that is 3320 / 1000, while its caption keeps the full
    // "3320".
    QCOMPARE(dial->value(), 3.32);
    QCOMPARE(dial->caption(), QStringLiteral("3320"));
    QCOMPARE(dial->backColor(), QColor(64, 64, 64));
    QCOMPARE(window.findChild<GaugeDial *>("Car3")->caption(), QString(" 95") + QChar(0xB0) + " C");
    QCOMPARE(window.findChild<QLCDNumber *>(MainControls::afrDisplay)->intValue() >= 11, true);
    auto *chart = window.findChild<StripChart *>(MainControls::refChart);
    QCOMPARE(chart->model().samples(0).size(), 16);

    window.action(MainControls::disconnectEntry)->trigger();
    // After disconnecting, the dial's back colour changes from the connected grey (64, 64, 64) to
    // (0, 128, 255), and the REFS_1 label is emptied.
    QTRY_COMPARE(dial->backColor(), QColor(0, 128, 255));
    QCOMPARE(value->text(), QString());
}

void MainWindowTest::stripChartMouseMovesTheCursor()
{
    StripChartModel model;
    // Channel 0 gets samples 1 to 16, so the maximum is 16, the minimum is 1 and the average is
    // 136 / 16 = 8.5.
    for (int i = 1; i <= 16; ++i)
        model.addSample(0, i);
    StripChart chart(model);
    chart.resize(400, 200);
    chart.show();
    QSignalSpy moved(&model, &StripChartModel::cursorMoved);
    // Left to right, a press 12 pixels from the right edge lands on the newest sample, 16. The
    // press and the release together emit cursorMoved once.
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(chart.width() - 12, 100));
    QVERIFY(model.mouseDown());
    QCOMPARE(model.cursor(), 16);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(chart.width() - 12, 100));
    QVERIFY(!model.mouseDown());
    QCOMPARE(moved.size(), 1);
    QCOMPARE(model.valueAt(0, model.cursor()), 16.0);
    QCOMPARE(model.maximum(0), 16.0);
    QCOMPARE(model.minimum(0), 1.0);
    QCOMPARE(model.average(0), 8.5);
    // Drawn right to left, the newest sample is at the left edge.
    model.setOrientation(StripChartModel::Orientation::RightToLeft);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(50, 100));
    QCOMPARE(model.cursor(), 16);

    // A LedBar built with 21 keeps its level in 0..21, so 40 clamps to 21 and -3 set through the
    // "value" property clamps to 0.
    LedBar bar(21);
    bar.setLevel(40);
    QCOMPARE(bar.level(), 21);
    bar.setProperty("value", -3);
    QCOMPARE(bar.level(), 0);
}

void MainWindowTest::chartWithoutOpenGLShowsAMessage()
{
    // The offscreen platform has no OpenGL: the charts' places say so and the rest works.
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!MapChartView::openGLAvailable());
    auto *chart = window.findChild<MapChartView *>(MainControls::mapChart);
    QVERIFY(!chart->drawsChart());
    QVERIFY(chart->findChild<QLabel *>("noChartMessage"));

    // Disconnected, the chart window opens with every point 0 and the main window hides.
    window.action(MainControls::chartEntry)->trigger();
    QWidget *form5 = window.chartWindow();
    QVERIFY(form5);
    QVERIFY(QTest::qWaitForWindowExposed(form5));
    QVERIFY(!window.isVisible());
    QCOMPARE(f.terminal.windowChart().value(16, 16), 0.0);
    QVERIFY(form5->findChild<QLabel *>("noChartMessage"));
    QTest::mouseClick(form5->findChild<QPushButton *>(ChartControls::exitButton), Qt::LeftButton);
    QTRY_VERIFY(window.isVisible());
    QTRY_VERIFY(!window.chartWindow());
}

void MainWindowTest::everyControlTheCoreWritesExists()
{
    // The core names controls by text: a name the windows do not have would leave a readout
    // blank without a word. Every page type, a connection and its end, the logger and the
    // gauges window; only the controls listed here have no widget, on purpose.
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    f.session().connectLink();
    int n = 0;
    // The literal becomes a QByteArray without its terminating NUL, so 26 letters are fed, each
    // with its own number from 1 to 26.
    for (const char letter : QByteArray("TtimgdRrcAaWCwUXBbOPSIJDML"))
        f.line.feed(movingScreen(++n, letter));
    f.session().statusTick();
    f.session().disconnectLink();
    // A map read whose identity did not come writes nothing the main window lacks.
    ControlPanel programmerPanel(ProgrammerControls::names());
    TransferLog(programmerPanel, TransferLog::Dialect::Maps, f.terminal.lamps()).identityTimedOut();
    // Flushing before missingControls lets the check see names written since the last frame
    // without waiting for one.
    window.binder().flush();
    QCOMPARE(window.binder().missingControls(), QStringList());

    for (const auto kind : {ProgrammerModel::Kind::Maps, ProgrammerModel::Kind::Firmware,
                            ProgrammerModel::Kind::Capture}) {
        auto *model =
            new ProgrammerModel(kind, f.session(), f.terminal.transfer(), f.terminal.lamps(),
                                f.terminal.screenCapture(), f.clock, f.op);
        ProgrammerWindow programmer(*model, nullptr);
        model->setParent(&programmer);
        model->run(ProgrammerCommand::Clear);
        model->run(ProgrammerCommand::ReadMap); // the port is closed: no connection
        programmer.findChild<PanelBinder *>()->flush();
        QCOMPARE(programmer.findChild<PanelBinder *>()->missingControls(), QStringList());
    }

    window.openLogger();
    // The logger's own PanelBinder is checked apart from the main window's binder.
    auto *logger = window.logWindow()->findChild<PanelBinder *>();
    logger->flush();
    QCOMPARE(logger->missingControls(), QStringList());
    window.logWindow()->close();
    window.openGauges();
    f.session().connectLink();
    f.line.feed(movingScreen(1));
    auto *gauges = window.logWindow()->findChild<PanelBinder *>();
    QMetaObject::invokeMethod(window.logWindow(), [] {}); // the window's first tick
    // The 200 ms wait lets the gauges window handle its pending events before its binder is
    // flushed and checked.
    QTest::qWait(200);
    gauges->flush();
    QCOMPARE(gauges->missingControls(), QStringList());
}

// QTEST_MAIN supplies main(), which creates the application and runs the private slots of
// MainWindowTest.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
