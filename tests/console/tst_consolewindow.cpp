// The tuning console on the real main window over the virtual ECU, with keys through the
// window as a keyboard gives them; the 3D charts draw (OpenGL) under an X server.
#include "app/MainControls.h"
#include "app/ui/MainWindow.h"
#include "common/ui/PanelBinder.h"
#include "common/Wait.h"
#include "console/ChartControls.h"
#include "console/ui/MapChartView.h"
#include "link/QtSerialLine.h"
#include "live/ui/GaugeDial.h"
#include "support/LiveTerminal.h"

#include <QLabel>
#include <QPushButton>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/QAbstract3DGraph>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct LiveWindow : LiveTerminal
{
    LiveWindow()
    {
        QVERIFY(start({"--baud", "500000"}));
        press(Qt::Key_Space); // connects
        QVERIFY(
            waitUntil([this] { return terminal.session().receiver().screenReady(); }, 200000).met);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
    QString text(const char *name) { return window.findChild<QLabel *>(name)->text(); }
};

} // namespace

class ConsoleWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void keysOpenTheTableAndCapture();
    void chartOnTheMainWindowAndItsWindow();
};

void ConsoleWindowTest::keysOpenTheTableAndCapture()
{
    LiveWindow w;
    // T: "z" goes out and the grid fills from the ECU's block.
    w.press(Qt::Key_T);
    QTRY_VERIFY(w.received().contains('z'));
    auto *table = w.window.findChild<QWidget *>(MainControls::table);
    QTRY_VERIFY(table->isVisible());
    QTRY_COMPARE(w.text("RPM1_1").size(), 5);
    QVERIFY(w.text("RPM1_1").at(2) == u'.');
    QCOMPARE(w.text("RPM1_17"), QStringLiteral("Aux"));
    QVERIFY(!w.text("COL0_1").isEmpty());
    QCOMPARE(w.text("COL0_0"), QStringLiteral("Table1"));

    // H switches the trail on; Space captures; Shift clears both.
    w.press(Qt::Key_H);
    QVERIFY(w.terminal.keys().cellHistoryMode());
    QTRY_COMPARE(w.text(MainControls::captureHeading),
                 QStringLiteral("Cell History (Shift to Clear)"));
    w.press(Qt::Key_Space);
    QTRY_COMPARE(w.text(MainControls::captureHeading), QStringLiteral("Capture (Shift to Clear)"));
    QTRY_VERIFY(!w.text(MainControls::rpmCapture).isEmpty());
    QVERIFY(w.received().contains(' '));
    w.press(Qt::Key_Shift);
    QVERIFY(!w.terminal.keys().cellHistoryMode());
    QTRY_VERIFY(w.text(MainControls::rpmCapture).isEmpty());

    // Menu shortcuts never reach the ECU as keys, enabled or not: Ctrl+P (Properties, disabled
    // while connected) sends no "p", Ctrl+M (Save Maps) no "p" of the M key, Ctrl+S no "s".
    const qsizetype before = w.received().size();
    for (Qt::Key key : {Qt::Key_P, Qt::Key_M, Qt::Key_S})
        w.press(key, Qt::ControlModifier);
    w.press(Qt::Key_P, Qt::ShiftModifier); // Shift+P is P
    QTRY_VERIFY(w.received().size() > before);
    QTest::qWait(100);
    QCOMPARE(w.received().mid(before), QList<int>{'p'});
    QVERIFY(w.terminal.session().linkConnected());
}

void ConsoleWindowTest::chartOnTheMainWindowAndItsWindow()
{
    LiveWindow w;
    if (!MapChartView::openGLAvailable())
        QSKIP("no OpenGL on this display");
    // G: the chart in the table's place.
    w.press(Qt::Key_G);
    QTRY_VERIFY(w.received().contains('Z'));
    auto *chart = w.window.findChild<MapChartView *>(MainControls::mapChart);
    QTRY_VERIFY(chart->isVisible());
    QVERIFY(chart->drawsChart());
    QCOMPARE(w.terminal.mainChart().elevation(), 10.0);
    QCOMPARE(w.terminal.mainChart().rotation(), 35.0);
    QVERIFY(w.terminal.mainChart().value(1, 1) > 0);

    // "&3D Chart": the window opens with the map, the main window hides.
    w.window.action(MainControls::chartEntry)->trigger();
    QWidget *form5 = w.window.chartWindow();
    QVERIFY(form5);
    QCOMPARE(form5->objectName(), QLatin1String(ChartControls::window));
    QCOMPARE(form5->windowTitle(), QStringLiteral("Quorvanta 3D Chart"));
    QVERIFY(QTest::qWaitForWindowExposed(form5));
    QVERIFY(!w.window.isVisible());
    QTRY_VERIFY(w.received().count('t') >= 1); // back to the fuel map pages
    auto *line = form5->findChild<QPushButton *>(ChartControls::lineButton);
    auto *bar = form5->findChild<QPushButton *>(ChartControls::barButton);
    QVERIFY(!line->isEnabled());
    QTest::mouseClick(bar, Qt::LeftButton);
    QVERIFY(!bar->isEnabled());
    QVERIFY(line->isEnabled());
    auto *rotate = form5->findChild<QPushButton *>(ChartControls::rotateButton);
    QTest::mouseClick(rotate, Qt::LeftButton);
    QCOMPARE(rotate->text(), QString("&Rotation = 60") + QChar(0xB0));
    QTest::mouseClick(form5->findChild<QPushButton *>(ChartControls::resetButton), Qt::LeftButton);
    QCOMPARE(rotate->text(), QStringLiteral("&Rotate Chart"));

    // The steps are the model's: 345, 360, 0, 15 on the camera too (it keeps 360 as 0).
    MapChartModel &model = w.terminal.windowChart();
    auto *view = form5->findChild<MapChartView *>(ChartControls::chart);
    model.setView(15, 330);
    const auto cameraRotation = [view] {
        return double(view->currentGraph()->scene()->activeCamera()->xRotation());
    };
    QList<double> steps, camera;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(rotate, Qt::LeftButton);
        steps << model.rotation();
        camera << cameraRotation();
    }
    QCOMPARE(steps, (QList<double>{345, 360, 0, 15}));
    QCOMPARE(camera, (QList<double>{-15, 0, 0, 15}));

    // Ctrl and the left button turn the chart (a touchpad has no right button); the next step
    // goes on from where the mouse left it.
    QWindow *graph = view->currentGraph();
    const QPoint middle(graph->width() / 2, graph->height() / 2);
    QTest::mousePress(graph, Qt::LeftButton, Qt::ControlModifier, middle);
    for (int x = 1; x <= 8; ++x)
        QTest::mouseMove(graph, middle - QPoint(10 * x, 0));
    QTest::mouseRelease(graph, Qt::LeftButton, Qt::ControlModifier, middle - QPoint(80, 0));
    QTRY_VERIFY(model.rotation() != 15);
    const double turned = model.rotation();
    QCOMPARE(cameraRotation(), turned > 180 ? turned - 360 : turned);
    QTest::mouseClick(rotate, Qt::LeftButton);
    QCOMPARE(model.rotation(), double(MapChartModel::stepped(turned, 360)));

    // Every chart type labels its axes with the RPM sites and the load sites.
    QTest::mouseClick(line, Qt::LeftButton);
    QCOMPARE(view->axisLabel(true, 1), model.seriesLabels().first());
    QCOMPARE(view->axisLabel(true, 16), model.seriesLabels().last());
    QCOMPARE(view->axisLabel(false, 1), model.pointLabel(1));
    QVERIFY(!view->axisLabel(false, 16).isEmpty());

    // Closed by its close box, it brings the main window back.
    form5->close();
    QTRY_VERIFY(w.window.isVisible());
    QTRY_VERIFY(!w.window.chartWindow());
}

QTEST_MAIN(ConsoleWindowTest)
#include "tst_consolewindow.moc"
