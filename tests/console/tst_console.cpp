// The tuning console on the core: the table view, captures, the map chart model and labels.
#include "console/MapBlock.h"
#include "console/MapChartModel.h"
#include "console/MapLabels.h"
#include "support/Screens.h"
#include "support/TerminalFixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A value record for cell k: " " and four digits from the RPM site and load site.
QByteArray valueRecord(int k)
{
    const int rpm = (k - 1) / 16 + 1, load = (k - 1) % 16 + 1;
    return " " + QByteArray::number(rpm).rightJustified(2, '0') +
           QByteArray::number(load).rightJustified(2, '0');
}

// A screen with the running cell, the selected cell and the selected value's flag and text.
QByteArray cellScreen(int runRpm, int runLoad, int selRpm, int selLoad, QByteArray value = " 05.25",
                      char letter = 'T')
{
    return dataScreen(letter, {{2, siteCode(runLoad)},
                               {3, siteCode(runRpm)},
                               {69, siteCode(selLoad)},
                               {70, siteCode(selRpm)},
                               {15, value}});
}

struct Console : TerminalFixture
{
    Console()
    {
        terminal.start();
        session().connectLink();
        terminal.table().loader().setTimeoutMs(300);
        line.clearWritten();
    }
    TableView &table() { return terminal.table(); }
    Rgb back(int rpm, int load)
    {
        return panel().back(QStringLiteral("RPM%1_%2").arg(rpm).arg(load));
    }
    QString text(int rpm, int load) { return table().cellText({rpm, load}); }
    // The ECU answers the next request with this block on a "z" screen.
    void answerWith(const QByteArray &block, char letter = 'z', int config = 64)
    {
        QTimer::singleShot(10, [this, block, letter, config] {
            line.feed(dataScreen(letter, {{76, QByteArray(1, char(config))}}, block));
        });
    }
};

} // namespace

class ConsoleTest : public QObject
{
    Q_OBJECT
private slots:
    void tableFillsFromTheBlock();
    void tableRowLabels_data();
    void tableRowLabels();
    void tableWithoutConnectionShowsPoints();
    void tableGivesUpOnASilentEcu();
    void markersFollowTheScreens();
    void markersShowAfterScreensDuringTheLoad();
    void editedValueLandsInItsCell();
    void capturesAndTheirClear();
    void cursorReadout();
    void chartViewSteps();
    void chartLabelsAndReadouts();
    void chartLoadReadoutFollowsTheChooser();
};

void ConsoleTest::tableFillsFromTheBlock()
{
    Console c;
    QByteArray block = mapBlock(valueRecord);
    block.replace(0, 5, "=0000");
    block.replace(5, 5, " 0845");
    c.answerWith(block.left(5 * 100 + 3)); // 100 records, then part of one
    c.table().open();
    QCOMPARE(c.line.written(), QByteArray("z"));
    QVERIFY(c.panel().isVisible("TABLE_LOAD1"));
    QVERIFY(!c.panel().isVisible("Frame1"));
    QCOMPARE(c.text(1, 1), QStringLiteral("--.--"));
    QCOMPARE(c.text(1, 2), QStringLiteral("08.45"));
    QCOMPARE(c.text(2, 3), QStringLiteral("02.03"));
    QCOMPARE(c.text(7, 4), QStringLiteral("07.04")); // record 100
    QCOMPARE(c.text(7, 5), QStringLiteral("07."));   // the cut record
    QCOMPARE(c.text(16, 16), QStringLiteral("."));
    QCOMPARE(c.back(1, 1), Colors::white);
    QCOMPARE(c.panel().text("COL0_1"), c.terminal.live().loadLabels().label(1));
    QVERIFY(!c.panel().text("COL0_16").isEmpty());
    QCOMPARE(c.panel().text("COL0_0"), QString()); // the corners keep their design text
    QVERIFY(!c.table().loader().blockArrived());
}

void ConsoleTest::tableRowLabels_data()
{
    QTest::addColumn<int>("config");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("ninth");
    QTest::addColumn<QString>("last");
    QTest::newRow("0") << 64 << "Idle"
                       << "4500"
                       << "9000";
    QTest::newRow("4") << 68 << "Idle"
                       << "5000"
                       << "12000";
    QTest::newRow("8") << 72 << "1000"
                       << "6500"
                       << "10000";
    QTest::newRow("12") << 76 << "Idle"
                        << "4500"
                        << "8000";
}

void ConsoleTest::tableRowLabels()
{
    QFETCH(int, config);
    QFETCH(QString, first);
    Console c;
    c.answerWith(mapBlock(valueRecord), 'z', config);
    c.table().open();
    QCOMPARE(c.panel().text("RPM1_0"), first);
    QCOMPARE(c.panel().text("RPM1_17"), QStringLiteral("Aux"));
    QCOMPARE(c.panel().text("RPM8_0"), QStringLiteral("Load"));
    QCOMPARE(c.panel().text("RPM8_17"), QStringLiteral("Load"));
    QTEST(c.panel().text("RPM9_0"), "ninth");
    QTEST(c.panel().text("RPM16_17"), "last");
}

void ConsoleTest::tableWithoutConnectionShowsPoints()
{
    Console c;
    c.session().disconnectLink();
    c.line.clearWritten();
    c.table().open(); // "Matrix Tables" has no connection test
    QCOMPARE(c.line.written(), QByteArray());
    QCOMPARE(c.text(1, 1), QStringLiteral("."));
    QCOMPARE(c.text(16, 16), QStringLiteral("."));
}

void ConsoleTest::tableGivesUpOnASilentEcu()
{
    Console c;
    c.answerWith(mapBlock(valueRecord));
    c.table().open();
    QCOMPARE(c.text(3, 3), QStringLiteral("03.03"));

    // The ECU keeps streaming screens but never sends the block; T again meanwhile does not
    // start a second wait.
    QTimer streaming;
    QObject::connect(&streaming, &QTimer::timeout, [&c] { c.line.feed(cellScreen(2, 2, 1, 1)); });
    streaming.start(20);
    c.line.clearWritten();
    QTimer::singleShot(50, [&c] { c.table().open(); });
    QElapsedTimer clock;
    clock.start();
    c.table().open();
    QVERIFY(clock.elapsed() >= 300 && clock.elapsed() < 3000);
    QCOMPARE(c.line.written(), QByteArray("z"));
    QCOMPARE(c.panel().text("LCD_1"), QStringLiteral("Table not loaded"));
    QCOMPARE(c.text(3, 3), QStringLiteral("03.03")); // the grid keeps what it had
    QVERIFY(c.session().linkConnected());
}

void ConsoleTest::markersFollowTheScreens()
{
    Console c;
    c.answerWith(mapBlock(valueRecord));
    c.table().open();
    int backChanges = 0;
    QObject::connect(&c.panel(), &ControlPanel::changed,
                     [&backChanges](ControlPanel::Control *control, ControlPanel::Prop prop) {
                         backChanges +=
                             prop == ControlPanel::Prop::Back && control->name.startsWith(u"RPM");
                     });
    const auto feed = [&](int rr, int rl, int sr, int sl) {
        backChanges = 0;
        c.line.feed(cellScreen(rr, rl, sr, sl));
        QVERIFY(backChanges <= 4);
    };
    const Rgb cyan = TableView::selectedColour, yellow = TableView::runningColour,
              red = TableView::bothColour, grey = TableView::trailColour, white = Colors::white;

    feed(5, 3, 5, 3);
    QCOMPARE(c.back(5, 3), red);
    feed(6, 4, 5, 3); // the engine moves off the selected cell
    QCOMPARE(c.back(5, 3), cyan);
    QCOMPARE(c.back(6, 4), yellow);

    c.terminal.keys().setCellHistoryMode(true);
    feed(7, 4, 5, 3);
    QCOMPARE(c.back(6, 4), grey);
    QCOMPARE(c.back(7, 4), yellow);
    feed(7, 4, 6, 4); // the selection moves onto a trail cell ...
    QCOMPARE(c.back(5, 3), white);
    QCOMPARE(c.back(6, 4), cyan);
    feed(7, 4, 8, 8); // ... and off it again: white, the trail is not restored
    QCOMPARE(c.back(6, 4), white);
    QCOMPARE(c.back(8, 8), cyan);
    feed(8, 8, 8, 8); // the engine leaves with the trail on: a selected cell stays cyan
    feed(9, 9, 8, 8);
    QCOMPARE(c.back(8, 8), cyan);
    QCOMPARE(c.back(7, 4), grey);

    c.table().clearTrail();
    QCOMPARE(c.back(7, 4), white);
    QCOMPARE(c.back(9, 9), white);
    QCOMPARE(c.back(8, 8), cyan);
    feed(9, 9, 8, 8); // the running cell stays white until the engine moves
    QCOMPARE(c.back(9, 9), white);
    feed(9, 10, 8, 8);
    QCOMPARE(c.back(9, 10), yellow);
    QCOMPARE(c.back(9, 9), grey); // the trail is still on: Shift is what turns it off

    // Positions outside the map are ignored; the selected page past 16 counts as 1.
    c.line.feed(dataScreen(
        'T', {{2, siteCode(0)}, {3, siteCode(17)}, {69, siteCode(2)}, {70, siteCode(33)}}));
    QCOMPARE(c.back(1, 2), cyan);
}

void ConsoleTest::markersShowAfterScreensDuringTheLoad()
{
    // While the block is awaited the ECU keeps sending its table frame with the markers'
    // cells; the fill paints every cell white, and the next screen shows both markers again.
    Console c;
    QTimer::singleShot(2, [&c] { c.line.feed(cellScreen(5, 3, 6, 4, " 05.25", 'z')); });
    QTimer::singleShot(5, [&c] { c.line.feed(cellScreen(5, 3, 6, 4, " 05.25", 'z')); });
    c.answerWith(mapBlock(valueRecord));
    c.table().open();
    QCOMPARE(c.back(5, 3), Colors::white);
    c.line.feed(cellScreen(5, 3, 6, 4));
    QCOMPARE(c.back(5, 3), TableView::runningColour);
    QCOMPARE(c.back(6, 4), TableView::selectedColour);
}

void ConsoleTest::editedValueLandsInItsCell()
{
    Console c;
    c.answerWith(mapBlock(valueRecord));
    c.table().open();
    c.line.feed(cellScreen(2, 2, 4, 5, " 12.34"));
    QCOMPARE(c.text(4, 5), QStringLiteral("12.34"));
    c.line.feed(cellScreen(2, 2, 4, 5, "=12.34"));
    QCOMPARE(c.text(4, 5), QStringLiteral("--.--"));
    c.line.feed(cellScreen(2, 2, 4, 5, "x99.99")); // any other flag leaves the text
    QCOMPARE(c.text(4, 5), QStringLiteral("--.--"));
    // Nothing moves while the table is hidden.
    c.terminal.layout().show(MainLayout::Part::Table, false);
    c.line.feed(cellScreen(2, 2, 4, 5, " 00.01"));
    QCOMPARE(c.text(4, 5), QStringLiteral("--.--"));
}

void ConsoleTest::capturesAndTheirClear()
{
    Console c;
    c.terminal.live().setWindowActive(true);
    c.line.feed(dataScreen('T', {{40, "35"}, {49, " 90"}}));
    Captures &captures = c.terminal.captures();
    captures.capture();
    QCOMPARE(c.panel().text("CAPTure_Label"), QStringLiteral("Capture (Shift to Clear)"));
    QCOMPARE(c.panel().text("RPM_Capture"), c.panel().text("RPM_label"));
    QVERIFY(!c.panel().text("RPM_Capture").isEmpty());
    QCOMPARE(c.panel().text("Status_Capture"), c.panel().text("Current_Status"));
    QCOMPARE(c.panel().get("Car5", ControlPanel::Prop::CaptionMode).toInt(), 1);
    QCOMPARE(c.panel().get("Car7", ControlPanel::Prop::CaptionMode).toInt(), 4);
    const QString rpmCaption = c.panel().get("Car5", ControlPanel::Prop::Caption).toString();
    QCOMPARE(rpmCaption, c.terminal.live().values().rpmText);

    // A second capture overwrites; H turns the heading into the trail's notice.
    c.line.feed(dataScreen('T', {{40, "46"}}));
    captures.capture();
    QCOMPARE(c.panel().text("RPM_Capture"), c.panel().text("RPM_label"));
    c.terminal.layout().show(MainLayout::Part::Table, true);
    c.terminal.keys().keyDown(72);
    QCOMPARE(c.panel().text("CAPTure_Label"), QStringLiteral("Cell History (Shift to Clear)"));
    QVERIFY(!c.panel().text("RPM_Capture").isEmpty());

    // A gauge keeps the captured caption until its value changes.
    c.line.feed(dataScreen('T', {{40, "46"}, {49, " 95"}}));
    QCOMPARE(c.panel().get("Car5", ControlPanel::Prop::CaptionMode).toInt(), 1);
    QCOMPARE(c.panel().get("Car3", ControlPanel::Prop::CaptionMode).toInt(), 2);

    // Shift empties every capture label and caption, and the trail goes off.
    c.panel().setText("OUTput_Capture", QStringLiteral("0"));
    c.terminal.keys().keyDown(16);
    QVERIFY(!c.terminal.keys().cellHistoryMode());
    for (const char *name :
         {"RPM_Capture", "LOAD_Capture", "FUELp_Capture", "TPS_Capture", "OIL_Capture",
          "FleX_Capture", "AFR_Capture", "Alarm_Capture", "OUTput_Capture", "AUXair_Capture",
          "PWM_Capture", "AUXport_Capture", "AUXinj_Capture", "Status_Capture", "REF_Capture",
          "ERRORS_Capture", "CAPTure_Label"})
        QVERIFY2(c.panel().text(name).isEmpty(), name);
    for (const char *dial :
         {"Car5", "Car7", "Car3", "Car2", "Car4", "Car6", "Car8", "Car9", "Car10", "Car11"})
        QVERIFY2(c.panel().get(dial, ControlPanel::Prop::Caption).toString().isEmpty(), dial);
    QCOMPARE(c.panel().get("Car8", ControlPanel::Prop::CaptionMode).toInt(), 3);

    // The disconnected layout clears them too.
    captures.capture();
    c.session().disconnectLink();
    QVERIFY(c.panel().text("RPM_Capture").isEmpty());
}

void ConsoleTest::cursorReadout()
{
    Console c;
    StripChartModel &chart = c.terminal.strip1();
    // A split page: the previous trace on channel 1, both legends follow the cursor. (The
    // page's next REF text empties them again.)
    const QByteArray ref = refText(5, {" 0525", " 0650", " 0712"});
    c.line.feed(dataScreen('t', {{69, siteCode(3)}}, ref));
    c.line.feed(dataScreen('t', {{69, siteCode(3)}}, ref));
    QCOMPARE(chart.cursor(), 3);
    chart.moveCursorTo(2); // the mouse
    QCOMPARE(chart.legend(9), QStringLiteral("6.50"));
    QCOMPARE(chart.legend(10), QStringLiteral("6.50"));

    // Elsewhere only legend 9 follows.
    c.line.feed(dataScreen('W', {{69, siteCode(4)}}, refText(3, {"-20", " 15"})));
    chart.moveCursorTo(4);
    QCOMPARE(chart.legend(9), QStringLiteral("15.00"));
    QCOMPARE(chart.legend(10), QString());

    // While the mouse holds the chart, the page does not move its cursor.
    chart.setMouseDown(true);
    QVERIFY(c.terminal.captures().stripHeld());
    c.line.feed(dataScreen('W', {{69, siteCode(6)}}));
    QCOMPARE(chart.cursor(), 4);
    chart.setMouseDown(false);
    c.line.feed(dataScreen('W', {{69, siteCode(6)}}));
    QCOMPARE(chart.cursor(), 6);
}

void ConsoleTest::chartViewSteps()
{
    MapChartModel chart;
    QList<int> rotations, elevations;
    for (int i = 0; i < 23; ++i) {
        chart.rotateStep();
        rotations << int(chart.rotation());
    }
    QCOMPARE(rotations.mid(0, 3), (QList<int>{60, 75, 90}));
    QCOMPARE(rotations.mid(19, 4), (QList<int>{345, 360, 0, 15}));
    QCOMPARE(chart.rotateCaption(), QString("&Rotation = 15") + QChar(0xB0));
    for (int i = 0; i < 7; ++i) {
        chart.elevateStep();
        elevations << int(chart.elevation());
    }
    QCOMPARE(elevations, (QList<int>{30, 45, 60, 75, 90, 0, 15}));
    QCOMPARE(chart.elevateCaption(), QString("&Elevation = 15") + QChar(0xB0));

    // Angles the mouse left: the step rounds, halves to even.
    chart.takeView(75.5, 44.5);
    chart.rotateStep();
    QCOMPARE(chart.rotation(), 60.0); // 59.5 -> 60
    chart.takeView(75.5, 46.5);
    chart.rotateStep();
    QCOMPARE(chart.rotation(), 62.0); // 61.5 -> 62
    chart.elevateStep();
    QCOMPARE(chart.elevation(), 90.0); // 90.5 -> 90
    chart.takeView(76.0, 0);
    chart.elevateStep();
    QCOMPARE(chart.elevation(), 0.0); // 91 -> 0

    chart.resetView();
    QCOMPARE(chart.elevation(), 15.0);
    QCOMPARE(chart.rotation(), 45.0);
    QCOMPARE(chart.rotateCaption(), QStringLiteral("&Rotate Chart"));
    QCOMPARE(chart.elevateCaption(), QStringLiteral("&Elevate Chart"));

    // Type buttons: the current type's button is disabled, the others enabled.
    using Type = MapChartModel::Type;
    chart.setType(Type::Bar);
    QVERIFY(!chart.typeButtonEnabled(Type::Bar));
    for (Type other : {Type::Line, Type::Area, Type::Step})
        QVERIFY(chart.typeButtonEnabled(other));
}

void ConsoleTest::chartLabelsAndReadouts()
{
    // Series labels: type "A" as the table; other types by bit 2 first.
    QCOMPARE(MapLabels::chartSeries(u'A', 12).last(), QStringLiteral("8000"));
    QCOMPARE(MapLabels::chartSeries(u'4', 12).first(), QStringLiteral("Idle"));
    QCOMPARE(MapLabels::chartSeries(u'4', 12).last(), QStringLiteral("12000"));
    QCOMPARE(MapLabels::chartSeries(u'4', 8).first(), QStringLiteral("1000"));
    QCOMPARE(MapLabels::rpmReadouts(12).first(), QStringLiteral("1000"));
    QCOMPARE(MapLabels::rpmReadouts(12).last(), QStringLiteral("10000"));
    QCOMPARE(MapLabels::rpmReadouts(4).value(7), QStringLiteral("LOAD"));

    MapChartModel chart;
    struct Loads : ChartLoadLabels
    {
        QString loadLabel(int site) override { return QStringLiteral("L%1").arg(site); }
    } loads;
    chart.setLoadLabels(&loads);
    QByteArray block = mapBlock(valueRecord);
    block.replace(5 * 15, 5, "=1234"); // RPM site 1, load site 16: the flag is not looked at
    chart.fill(MapBlock(QString::fromLatin1(block)), u'A', 0);
    QCOMPARE(chart.value(1, 1), 12.34); // point 1 is load site 16
    QCOMPARE(chart.value(3, 16), 3.01); // point 16 is load site 1
    QCOMPARE(chart.seriesLabels().first(), QStringLiteral("Idle"));

    chart.selectSeries(3, 0);
    QCOMPARE(chart.rpmReadout(), QStringLiteral("1500"));
    QCOMPARE(chart.loadReadout(), QString());
    chart.selectPoint(3, 1);
    QCOMPARE(chart.rpmReadout(), QStringLiteral("1500")); // left as it is
    QCOMPARE(chart.loadReadout(), QStringLiteral("L16"));
    QCOMPARE(chart.valueReadout(), QStringLiteral("3.16"));
    chart.selectPoint(3, 17);
    QCOMPARE(chart.loadReadout(), QString());
    QCOMPARE(chart.valueReadout(), QString());
    chart.setType(MapChartModel::Type::Step);
    QCOMPARE(chart.rpmReadout(), QString());

    // The running cell as series and point.
    chart.setRunningCell(5, 3);
    QCOMPARE(chart.runningSeries(), 5);
    QCOMPARE(chart.runningPoint(), 14);
    chart.setRunningCell(0, 3);
    QCOMPARE(chart.runningSeries(), 0);
}

void ConsoleTest::chartLoadReadoutFollowsTheChooser()
{
    // The LOAD readout is the chooser's label as it stands, also in a chart window opened
    // without a fill (the port closed), and the fill does not choose by the "Z" screen.
    Console c;
    c.line.feed(movingScreen(1)); // a fuel map page: the chooser chooses
    const LoadLabels &chooser = c.terminal.live().loadLabels();
    QVERIFY(!chooser.label(16).isEmpty());
    MapChartModel &chart = c.terminal.windowChart();
    chart.selectPoint(2, 1);
    QCOMPARE(chart.loadReadout(), chooser.label(16));
    chart.selectPoint(2, 16);
    QCOMPARE(chart.loadReadout(), chooser.label(1));
}

QTEST_MAIN(ConsoleTest)
#include "tst_console.moc"
