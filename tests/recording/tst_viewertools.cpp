// The log viewer's tools, driven with the mouse and keys: damaged files that must not freeze
// it (painted under a watchdog), two cursors measuring a pull, the read-out at the mouse, a
// second recording laid over the first and aligned at the cursor, the time of day, records
// that share a time stepped one by one onto the gauges, and the end of the program waiting
// for a recording's last rows.
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/TextCodec.h"
#include "logging/GaugesControls.h"
#include "logging/LogFormat.h"
#include "recording/RecordingMeasures.h"
#include "recording/RecordingPlayer.h"
#include "recording/ui/LastRowsWindow.h"
#include "recording/ui/RecordingChart.h"
#include "recording/ui/ViewerMeasures.h"
#include "RecordingFixtures.h"
#include "RecordingTests.h"
#include "support/Watchdog.h"
#include "ViewerFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QSplitter>
#include <QStandardPaths>

namespace {

using Col = RecordingMeasures::Column;

// A pull: `n` records 10 ms apart, RPM 2000 until `from`, up by 20 a record for 200 records,
// then 6000 (less `less` throughout); the AFR at its lowest, 11.5, halfway up.
// With `start`, the start's column last.
QByteArray pull(int from, int less = 0, const QByteArray &start = {})
{
    const QByteArray last = start.isEmpty() ? QByteArray() : QByteArray(",");
    QByteArray bytes = "time_ms,rpm,afr,status" + last + start + "\r\n";
    for (int i = 0; i < 400; ++i) {
        const int rpm = 2000 + std::clamp(i - from, 0, 200) * 20 - less;
        bytes += QByteArray::number(i * 10) + ',' + QByteArray::number(rpm) + ',' +
                 QByteArray(i == from + 100 ? "11.5" : "13.0") + ",\"\"" + last + "\r\n";
    }
    return bytes;
}

// A viewer of its own, without the terminal behind it.
struct LoneViewer
{
    QTemporaryDir dir;
    ScriptedOperator op;
    LogViewer viewer{op, {dir.path(), dir.path()}, nullptr};
    RecordingChart &chart = viewer.chart();

    LoneViewer()
    {
        // Wide enough for a few pixels a record of the 400 of a pull.
        viewer.resize(1600, 800);
        viewer.findChild<QSplitter *>()->setSizes({150, 1250, 200});
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    }
    bool open(const QByteArray &bytes, const QString &name = QStringLiteral("after.csv"))
    {
        QSignalSpy opened(&viewer, &LogViewer::fileOpened);
        viewer.openFile(write(dir, name, bytes));
        return opened.wait(20000);
    }
    bool overlay(const QByteArray &bytes, const QString &name = QStringLiteral("before.csv"))
    {
        QSignalSpy overlaid(&viewer, &LogViewer::overlaid);
        op.fileAnswers.enqueue(write(dir, name, bytes));
        QTest::mouseClick(viewer.findChild<QPushButton *>("ViewerOverlay"), Qt::LeftButton);
        return overlaid.wait(20000);
    }
    // Where a record is drawn, halfway down the plot.
    QPoint at(qsizetype record) const
    {
        return {int(std::lround(chart.xOf(viewer.data()->timeMs[size_t(record)]))),
                chart.plotRect().center().y()};
    }
    void click(qsizetype record, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(&chart, Qt::LeftButton, modifiers, at(record));
    }
    QString cell(int row, int column) const
    {
        return viewer.findChild<QTableWidget *>("ViewerStatistics")->item(row, column)->text();
    }
    bool columnShown(int column) const
    {
        return !viewer.findChild<QTableWidget *>("ViewerStatistics")->isColumnHidden(column);
    }
};

} // namespace

class ViewerToolsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void damagedFilesNeverFreezeIt_data();
    void damagedFilesNeverFreezeIt();
    void twoCursorsMeasureAPull();
    void readoutAtTheMouse();
    void overlayBeforeAndAfter();
    void timeOfDay();
    void recordsSharingATimeStepOneByOne();
    void theEndWaitsForTheLastRows();
};

void ViewerToolsTest::damagedFilesNeverFreezeIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("said");
    const QByteArray head = "time_ms,rpm,afr,status\r\n";
    QTest::newRow("a time of 1e17") << QByteArray("time_ms,rpm\r\n100000000000000000,900\r\n") << 0
                                    << "1 line with a time below 0 or beyond a year";
    QTest::newRow("a time of 1e17 after a good row")
        << head + "0,900,14,\"\"\r\n1e17,910,14,\"\"\r\n"
        << 1 << "beyond a year";
    QTest::newRow("negative") << head + "-1,900,14,\"\"\r\n0,910,14,\"\"\r\n" << 1 << "below 0";
    QTest::newRow("descending") << head + "9,900,14,\"\"\r\n3,910,14,\"\"\r\n8,920,14,\"\"\r\n"
                                << 1 << "with a time before the line above";
    QTest::newRow("all at one time") << head + "7,900,14,\"\"\r\n7,910,14,\"\"\r\n7,920,14,\"\"\r\n"
                                     << 3 << "";
    QTest::newRow("a year apart") << head + "0,900,14,\"\"\r\n31622400000,910,14,\"\"\r\n"
                                  << 2 << "";
    QTest::newRow("values at a float's ends")
        << head + "0,3.4e38,-3.4e38,\"\"\r\n1,-3.4e38,3.4e38,\"\"\r\n2,1e-38,0,\"\"\r\n"
        << 3 << "";
    QTest::newRow("a header and no rows") << head << 0 << "";
    QTest::newRow("one row") << head + "5,900,14,\"WOT\"\r\n" << 1 << "";
    QByteArray flicker = head;
    for (int i = 0; i < 20000; ++i)
        flicker +=
            QByteArray::number(i * 3.4) + ",900,14," + (i % 2 ? "\"IDLE\"" : "\"\"") + "\r\n";
    QTest::newRow("a status that flickers") << flicker << 20000 << "";
    QTest::newRow("empty") << QByteArray() << 0 << "the file is empty";
    QByteArray wide = "time_ms";
    for (int c = 0; c < 100000; ++c)
        wide += ",c" + QByteArray::number(c);
    wide += "\r\n";
    for (int r = 0; r < 3; ++r)
        wide += QByteArray::number(r) + QByteArray(",5").repeated(100000) + "\r\n";
    QTest::newRow("a hundred thousand columns") << wide << 3 << "";
    QTest::newRow("the same column twice")
        << QByteArray("time_ms,rpm,rpm,time_ms\r\n0,900,910,5\r\n1,920,930,6\r\n") << 2 << "";
    QByteArray open = head + "0,900,14,\"open\r\n";
    for (int i = 1; i < 200; ++i)
        open += QByteArray::number(i) + ",900,14,\"\"\r\n";
    QTest::newRow("a quote that never closes")
        << open << 199 << "1 line with quotes out of place (first: line 2)";
}

void ViewerToolsTest::damagedFilesNeverFreezeIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QFETCH(QString, said);
    LoneViewer v;
    QVERIFY(v.open(bytes));
    QCOMPARE(v.viewer.data() ? v.viewer.data()->size() : 0, records);
    QVERIFY2(v.viewer.status().contains(said), qPrintable(v.viewer.status()));
    // Painted, clicked, zoomed to the deepest and back, in both kinds of time: a loop that
    // rests on the file's values would never end, and the watchdog fails the test.
    const Watchdog watchdog(QTest::currentDataTag(), 240);
    RecordingChart &chart = v.chart;
    // Every channel shown, up to a few thousand (a tuner ticks a handful).
    for (int c = 0; v.viewer.data() && c < std::min(int(v.viewer.data()->channels.size()), 3000);
         ++c)
        chart.setShown(c, true);
    (void)chart.grab();
    const QPoint middle = chart.plotRect().center();
    QTest::mouseClick(&chart, Qt::LeftButton, {}, middle);
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::ShiftModifier, middle + QPoint(40, 0));
    for (int i = 0; i < 60; ++i)
        chart.zoom(0.5, chart.msAt(middle.x()));
    (void)chart.grab();
    chart.setClockTime(true);
    chart.setWholeRange(true);
    QTest::keyClick(&chart, Qt::Key_Right);
    QTest::keyClick(&chart, Qt::Key_Left, Qt::ShiftModifier);
    (void)chart.grab();
    QTest::keyClick(&chart, Qt::Key_Home);
    (void)chart.grab();
    if (records == 0) {
        // Nothing to lay a second recording over: said, not a silent button.
        QTest::mouseClick(v.viewer.findChild<QPushButton *>("ViewerOverlay"), Qt::LeftButton);
        QVERIFY2(v.viewer.status().contains("Open a recording with records first"),
                 qPrintable(v.viewer.status()));
    }
}

void ViewerToolsTest::twoCursorsMeasureAPull()
{
    LoneViewer v;
    QVERIFY(v.open(pull(100)));
    v.click(100);
    QCOMPARE(v.chart.cursorRecord(), 100);
    QVERIFY(!v.columnShown(Col::AtSecond) && !v.columnShown(Col::Difference));
    // Shift+click: the second cursor, and between the two the length of the pull, the RPM it
    // gained, the lowest AFR in it.
    v.click(300, Qt::ShiftModifier);
    QCOMPARE(v.chart.secondCursor(), 300);
    QCOMPARE(v.chart.cursorRecord(), 100); // the playhead stays
    QVERIFY(v.columnShown(Col::AtSecond) && v.columnShown(Col::Difference));
    QCOMPARE(v.cell(0, Col::Name), QStringLiteral("RPM"));
    QCOMPARE(v.cell(0, Col::AtCursor), QStringLiteral("2000"));
    QCOMPARE(v.cell(0, Col::AtSecond), QStringLiteral("6000"));
    QCOMPARE(v.cell(0, Col::Difference), QStringLiteral("4000"));
    QCOMPARE(v.cell(1, Col::Min), QStringLiteral("11.5"));
    QCOMPARE(v.cell(1, Col::Max), QStringLiteral("13"));
    QCOMPARE(v.cell(0, Col::Mean), QStringLiteral("4000"));
    const QString cursors = v.viewer.measures().cursorsText();
    QVERIFY2(cursors.contains("Between them: 2.000 s, 201 records."), qPrintable(cursors));
    // Escape clears the second cursor: the statistics are the visible range's again.
    v.chart.setFocus();
    QTest::keyClick(&v.chart, Qt::Key_Escape);
    QCOMPARE(v.chart.secondCursor(), -1);
    QVERIFY(!v.columnShown(Col::AtSecond));
    QCOMPARE(v.cell(0, Col::Max), QStringLiteral("6000"));
    QCOMPARE(v.cell(0, Col::Min), QStringLiteral("2000"));
}

void ViewerToolsTest::readoutAtTheMouse()
{
    LoneViewer v;
    QVERIFY(v.open(pull(100)));
    QVERIFY(v.viewer.readout().isEmpty());
    const QPoint at = v.at(200);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), v.chart.mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(&v.chart, &move);
    QCOMPARE(v.chart.hoveredRecord(), 200);
    const QString readout = v.viewer.readout();
    QVERIFY2(readout.contains("record 201") && readout.contains("RPM: 4000 rpm") &&
                 readout.contains("AFR: 11.5 a/f"),
             qPrintable(readout));
    QCOMPARE(v.chart.cursorRecord(), -1); // no click
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&v.chart, &leave);
    QVERIFY(v.viewer.readout().isEmpty());
}

void ViewerToolsTest::overlayBeforeAndAfter()
{
    // After the change the pull starts at record 100; before it, 300 rpm lower, at 150.
    LoneViewer v;
    QVERIFY(v.open(pull(100)));
    v.chart.setShown(1, false);
    const QImage alone = v.chart.grab().toImage();
    QVERIFY(v.overlay(pull(150, 300)));
    QVERIFY(v.chart.overlay().active());
    QCOMPARE(v.chart.overlay().shiftMs(), 0.0); // start at start
    // Drawn dashed in the same colour: more of the RPM's colour than alone.
    const auto inked = [&v](const QImage &image) {
        int count = 0;
        const QRect plot = v.chart.plotRect();
        for (int x = plot.left(); x < plot.right(); ++x)
            for (int y = plot.top(); y < plot.bottom(); ++y)
                count += image.pixelColor(x, y) == RecordingChart::colour(0);
        return count;
    };
    QVERIFY(inked(v.chart.grab().toImage()) > inked(alone) + 50);
    // The cursor at the start of this pull; Ctrl+click on the start of the other brings it
    // there; the table has the overlay's values beside these.
    v.click(100);
    v.click(150, Qt::ControlModifier);
    QCOMPARE(v.chart.overlay().recordAt(v.chart.cursorMs()), 150);
    QVERIFY(v.columnShown(Col::OverlayAtCursor));
    QCOMPARE(v.cell(0, Col::OverlayAtCursor), QStringLiteral("1700"));
    v.click(300, Qt::ShiftModifier);
    QCOMPARE(v.cell(0, Col::OverlayDifference), QStringLiteral("4000"));
    QVERIFY(v.viewer.measures().cursorsText().contains("Overlay before.csv: its 0:00:01.500"));
    // Alt+Right: the overlay's next record at the cursor.
    v.chart.setFocus();
    QTest::keyClick(&v.chart, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(v.chart.overlay().recordAt(v.chart.cursorMs()), 151);

    // What cannot be laid over says why and leaves the overlay as it was.
    QVERIFY(v.overlay("time_ms,boost\r\n0,1\r\n", "boost.csv"));
    QVERIFY2(v.op.messages().last().text.contains("no channel in common"),
             qPrintable(v.op.messages().last().text));
    QVERIFY(v.overlay(QByteArray("\x00\x01\xff", 3), "noise.bin"));
    QVERIFY(v.op.messages().last().text.contains("noise.bin cannot be laid over"));
    QCOMPARE(v.chart.overlay().recordAt(v.chart.cursorMs()), 151);
    // A quick data log over a recording: laid over, its records 175 ms apart, and said so.
    QVERIFY(v.overlay(TextCodec::encode(LogFormat::quickHeader(QDateTime::currentDateTime()) +
                                        LogFormat::recordLine(1, QStringList(13, "3"))),
                      "quick.QVL"));
    QVERIFY(v.chart.overlay().active());
    QVERIFY2(v.viewer.status().contains("does not say its timing"), qPrintable(v.viewer.status()));
    QTest::mouseClick(v.viewer.findChild<QPushButton *>("ViewerOverlayRemove"), Qt::LeftButton);
    QVERIFY(!v.chart.overlay().active());
    QVERIFY(!v.columnShown(Col::OverlayAtCursor));
}

void ViewerToolsTest::timeOfDay()
{
    LoneViewer v;
    const QDateTime started(QDate(2026, 5, 1), QTime(10, 0));
    QVERIFY(v.open(pull(100, 0, RecordingFormat::startColumn(started).toUtf8())));
    auto *clock = v.viewer.findChild<QCheckBox *>("ViewerClockTime");
    QVERIFY(clock->isEnabled());
    QTest::mouseClick(clock, Qt::LeftButton);
    QVERIFY(v.chart.clockTime());
    v.click(123);
    const QString cursors = v.viewer.measures().cursorsText();
    QVERIFY2(cursors.contains("0:00:01.230 (10:00:01.230), record 124"), qPrintable(cursors));
    QVERIFY(v.viewer.status().contains("started 2026-05-01 10:00:00"));
    // A recording that does not say when it started has no time of day to show.
    QVERIFY(v.open(pull(100)));
    QVERIFY(!clock->isEnabled());
    QVERIFY(!v.chart.clockTime());
}

void ViewerToolsTest::recordsSharingATimeStepOneByOne()
{
    // Stamps in whole ms: three records share each time. Stepping with the arrow keys, the
    // cursor, the table, the status line and the gauges stay on one and the same record.
    Viewer w;
    QByteArray bytes = "time_ms,rpm,afr,status\r\n";
    for (int i = 0; i < 300; ++i)
        bytes +=
            QByteArray::number(i / 3 * 2) + ',' + QByteArray::number(1000 + i) + ",14,\"\"\r\n";
    QVERIFY(w.open(write(w.dir, "groups.csv", bytes)));
    w.click("ViewerPlay"); // the gauges follow the viewer from now on
    w.viewer->player().pause();
    QWidget *gauges = w.window.logWindow();
    QVERIFY(gauges);
    auto *number = gauges->findChild<QLabel *>(GaugesControls::recordNumber);
    w.viewer->player().seekRecord(90);
    w.viewer->chart().setFocus();
    for (int step = 1; step <= 4; ++step) {
        QTest::keyClick(w.viewer->windowHandle(), Qt::Key_Right);
        const qsizetype at = 90 + step;
        QCOMPARE(w.viewer->player().position(), at);
        QCOMPARE(w.viewer->chart().cursorRecord(), at);
        QCOMPARE(w.statistics()->item(0, Col::AtCursor)->text(), QString::number(1000 + at));
        QVERIFY(w.viewer->status().contains(QStringLiteral("cursor at record %1.").arg(at + 1)));
        QTRY_COMPARE(number->text(), QString::number(at + 1));
    }
}

void ViewerToolsTest::theEndWaitsForTheLastRows()
{
    // A disk that holds the rows: the window names the file and what is left; its button asks
    // before it lets the program end without them.
    StalledRecording r;
    QVERIFY(r.stop(100));
    LastRowsWindow window;
    QString shown;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, &window, [&] {
        if (!window.isVisible())
            return;
        shown = window.findChild<QLabel *>("LastRowsText")->text();
        QTest::mouseClick(window.findChild<QPushButton *>("LastRowsStop"), Qt::LeftButton);
    });
    press.start(50);
    r.op.questionAnswers << true;
    QVERIFY(!r.recorder.waitForLastRows(&window));
    QVERIFY2(shown.contains(QDir::toNativeSeparators(r.recorder.path())) &&
                 shown.contains("still to be written"),
             qPrintable(shown));
    QVERIFY(r.op.asked().last().contains("will be missing"));
    QVERIFY(!window.isVisible());
    // The stalled disk lets go as the test ends: the writing thread ends within it.
}

std::unique_ptr<QObject> viewerToolsTest()
{
    return std::make_unique<ViewerToolsTest>();
}

#include "tst_viewertools.moc"
