// Session recordings and the log viewer through the windows: Ctrl+R against the virtual ECU,
// the viewer opened with Ctrl+L and driven by the mouse, playback onto the gauges, where the
// engine ran, and damaged files.
#include "common/ui/PanelBinder.h"
#include "common/Wait.h"
#include "live/LoadLabels.h"
#include "live/PageModel.h"
#include "logging/GaugesControls.h"
#include "logging/PlaybackModel.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingPlayer.h"
#include "recording/RecordingReader.h"
#include "recording/ui/LogViewer.h"
#include "recording/ui/RecordingChart.h"
#include "RecordingTests.h"
#include "support/LiveTerminal.h"
#include "ViewerFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

#include <cmath>

class LogViewerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void recordsEveryScreenFromTheMenu();
    void viewerZoomsPansAndExports();
    void playsOntoTheGaugesAndShowsTheCells();
    void valueAxesFollowTheVisibleRange();
    void theCursorIsThePlayhead();
    void damagedFilesOpenWhatIsWhole();
    void zoomedIntoAGap();
};

void LogViewerTest::recordsEveryScreenFromTheMenu()
{
    LiveTerminal w;
    QVERIFY(w.start({"--baud", "500000"}));
    SessionRecorder &recorder = w.terminal.recorder();
    recorder.setFolder(w.dir.filePath("recordings"));
    QWindow *main = w.window.windowHandle();

    // Not connected: nothing starts, and the tuner is told why.
    QTest::keyClick(main, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!recorder.recording());
    QCOMPARE(w.op.messages().size(), 1);

    w.sim.command(QStringLiteral("rpm 3320"));
    w.sim.command(QStringLiteral("water 95"));
    QTest::keyClick(main, Qt::Key_F1);
    QTRY_VERIFY(w.terminal.session().linkConnected());
    QTest::keyClick(main, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(recorder.recording());
    QVERIFY(w.window.action(QStringLiteral("RecordSession"))->isChecked());
    auto *status = w.window.findChild<QLabel *>(QStringLiteral("RecordingStatus"));
    QTRY_VERIFY(status->text().startsWith(QStringLiteral("REC 00:00:0")));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.records() >= 200, 10000);
    const QString first = recorder.path();
    // Within a quarter second of a row, it is in the file.
    const qint64 recorded = recorder.records();
    QTest::qWait(2 * RecordingWriter::flushMs);
    QVERIFY(RecordingReader::read(first).size() >= recorded);
    QTest::keyClick(main, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!recorder.recording());
    QVERIFY(!w.window.action(QStringLiteral("RecordSession"))->isChecked());
    QTRY_COMPARE(status->text(), QString()); // once the last rows are written
    QVERIFY(!recorder.finishing());

    const RecordingData data = RecordingReader::read(first);
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(data.size(), recorder.records());
    const qsizetype last = data.size() - 1;
    const auto at = [&](const char *column) {
        return data.channels[size_t(data.channelIndex(QLatin1String(column)))].values[size_t(last)];
    };
    QCOMPARE(at("rpm"), 3320.f);
    QCOMPARE(at("water_c"), 95.f);
    QVERIFY(data.rpmSite[size_t(last)] >= 1 && data.rpmSite[size_t(last)] <= 16);
    // Hundreds of screens a second at this speed (the main screen is short): the times say so.
    const double perScreen = (data.timeMs.back() - data.timeMs.front()) / double(last);
    QVERIFY2(perScreen > 1 && perScreen < 6, qPrintable(QString::number(perScreen)));

    // A disconnect ends the next recording, in a file of its own.
    QTest::keyClick(main, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(recorder.recording());
    QVERIFY(recorder.path() != first);
    QTRY_VERIFY(recorder.records() > 10);
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!recorder.recording());
    QTRY_VERIFY(!recorder.finishing());
    QCOMPARE(RecordingReader::read(recorder.path()).size(), recorder.records());
}

void LogViewerTest::viewerZoomsPansAndExports()
{
    Viewer w;
    const QString path = write(w.dir, "drive.csv", recording(20000));
    QVERIFY(w.open(path));
    QVERIFY(w.window.isVisible()); // beside the main window: a recording can still be stopped
    QCOMPARE(w.viewer->data()->size(), 20000);
    auto *channels = w.viewer->findChild<QListWidget *>("ViewerChannels");
    QCOMPARE(channels->count(), 10);
    QCOMPARE(channels->item(1)->text(), QStringLiteral("Load (psi / \u2212inHg)"));
    QCOMPARE(w.statistics()->rowCount(), 4);
    QCOMPARE(w.statistics()->item(0, 4)->text(), QStringLiteral("9900")); // the spike's max

    RecordingChart &chart = w.viewer->chart();
    const double whole = chart.toMs() - chart.fromMs();
    QVERIFY(std::abs(whole - 19999 * 3.4) < 1);

    // A left drag zooms to the dragged range (60 % to 70 %, clear of the spike at 25 %); the
    // statistics follow it.
    const QRect plot = chart.plotRect();
    const int y = plot.center().y();
    const int x1 = plot.left() + plot.width() * 6 / 10, x2 = plot.left() + plot.width() * 7 / 10;
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(x1, y));
    QTest::mouseMove(&chart, QPoint((x1 + x2) / 2, y));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(x2, y));
    const double zoomed = chart.toMs() - chart.fromMs();
    QVERIFY2(std::abs(zoomed - whole * (x2 - x1) / plot.width()) < whole * 0.01,
             qPrintable(QString::number(zoomed)));
    QVERIFY(w.statistics()->item(0, 4)->text() != QStringLiteral("9900"));
    // The wheel zooms in around the mouse, a right drag pans, Home fits all.
    QWheelEvent wheel(QPointF(plot.center()), chart.mapToGlobal(QPointF(plot.center())), {},
                      {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    QVERIFY(chart.toMs() - chart.fromMs() < zoomed * 0.9);
    const double before = chart.fromMs();
    QTest::mousePress(&chart, Qt::RightButton, {}, QPoint(x2, y));
    QTest::mouseMove(&chart, QPoint(x1, y));
    QTest::mouseRelease(&chart, Qt::RightButton, {}, QPoint(x1, y));
    QVERIFY(chart.fromMs() > before);
    chart.setFocus();
    QTest::keyClick(&chart, Qt::Key_Home);
    QCOMPARE(chart.toMs() - chart.fromMs(), whole);

    // Unchecking a channel takes it off the chart and the statistics.
    channels->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(!chart.shown(0));
    QCOMPARE(w.statistics()->rowCount(), 3);

    // A click on the time axis seeks the player and puts the cursor there.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(plot.center().x(), plot.bottom() + 10));
    const qsizetype middle = w.viewer->player().position();
    QVERIFY2(std::abs(middle - 10000) < 100, qPrintable(QString::number(middle)));
    QVERIFY(std::abs(chart.cursorMs() - w.viewer->data()->timeMs[size_t(middle)]) < 40);
    QVERIFY(!w.statistics()->item(0, 2)->text().isEmpty()); // values at the cursor

    // Export the visible range: zoom to the last tenth of the recording first.
    chart.setView(whole * 0.9, whole);
    const QString exported = w.dir.filePath("part.csv");
    w.op.fileAnswers.enqueue(exported);
    w.click("ViewerExport");
    const RecordingData part = RecordingReader::read(exported);
    QVERIFY(part.error.isEmpty());
    QVERIFY2(std::abs(part.size() - 2000) <= 1, qPrintable(QString::number(part.size())));
    QCOMPARE(part.timeMs.back(), w.viewer->data()->timeMs.back());
    QVERIFY(w.viewer->status().contains("records written to"));
}

void LogViewerTest::playsOntoTheGaugesAndShowsTheCells()
{
    Viewer w;
    // Long enough that a loaded machine sees the gauges follow before the playback ends.
    const QString path = write(w.dir, "drive.csv", recording(20000));
    QVERIFY(w.open(path));

    // Where the engine ran: RPM sites 4 and 5, load site 4, labelled as the recording's ECU
    // labels them (no ECU is connected).
    w.click("ViewerEngineCells");
    QWidget *cells = nullptr;
    QTRY_VERIFY((cells = w.viewer->findChild<QWidget *>("EngineCells")));
    auto *grid = cells->findChild<QTableWidget *>("EngineCellsGrid");
    QVERIFY(grid->item(4 - 1, 4 - 1)->text().contains("14.7"));
    QVERIFY(grid->item(5 - 1, 4 - 1)->text().contains(" s\n"));
    QVERIFY(grid->item(0, 0)->text().isEmpty()); // never there
    QCOMPARE(grid->verticalHeaderItem(2)->text(),
             PageModel::siteLabels(PageModel::Sites::Rpm, 4, {}).at(2).trimmed());
    QCOMPARE(grid->horizontalHeaderItem(6)->text(),
             LoadLabels::labelsFor(u'A', 1, false, false).at(6).trimmed());
    cells->close();
    // Over the visible range only (one pull), named in its status line: the first 3000 ms
    // hold records of RPM site 4 only.
    w.viewer->chart().setView(0, 1000);
    w.click("ViewerEngineCells");
    QTRY_VERIFY((cells = w.viewer->findChild<QWidget *>("EngineCells")) && cells->isVisible());
    grid = cells->findChild<QTableWidget *>("EngineCellsGrid");
    QVERIFY(grid->item(5 - 1, 4 - 1)->text().isEmpty());
    QVERIFY(!grid->item(4 - 1, 4 - 1)->text().isEmpty());
    const QString named = cells->findChild<QLabel *>("EngineCellsSummary")->text();
    QVERIFY2(named.contains("(records 1 to 295, 295 records)"), qPrintable(named));
    cells->close();
    w.viewer->chart().fitAll();

    // Play at 8×: the gauges window opens beside the viewer and follows.
    auto *speed = w.viewer->findChild<QComboBox *>("ViewerSpeed");
    speed->setCurrentIndex(int(std::size(RecordingPlayer::speeds)) - 1);
    QCOMPARE(w.viewer->player().speed(), 8.0);
    w.click("ViewerPlay");
    QVERIFY(w.viewer->player().playing());
    QWidget *gauges = w.window.logWindow();
    QVERIFY(gauges);
    QCOMPARE(gauges->objectName(), QLatin1String(GaugesControls::window));
    QVERIFY(w.viewer->isVisible());
    auto *number = gauges->findChild<QLabel *>(GaugesControls::recordNumber);
    QTRY_VERIFY(number && number->text().toInt() > 100);
    QCOMPARE(gauges->findChild<QLabel *>(GaugesControls::playState)->text(),
             QStringLiteral("VIEWER"));
    QVERIFY(w.viewer->chart().cursorMs() > 0); // the cursor follows the playback
    // Pause: the gauges are the gauges' again; a step back shows the record before.
    w.click("ViewerPlay");
    QVERIFY(!w.viewer->player().playing());
    auto *model = gauges->findChild<PlaybackModel *>();
    QVERIFY(!model->externalPlayback());
    gauges->findChild<PanelBinder *>()->flush();
    QVERIFY(gauges->findChild<QLabel *>(GaugesControls::playState)->text() != "VIEWER");
    const qsizetype at = w.viewer->player().position();
    w.click("ViewerStepBack");
    QCOMPARE(w.viewer->player().position(), at - 1);
    gauges->findChild<PanelBinder *>()->flush();
    QCOMPARE(number->text(), QString::number(at));
    // One playback at a time: the gauges' own STOP LOG takes the dials from a playing viewer.
    w.click("ViewerPlay");
    QTRY_VERIFY(model->externalPlayback());
    model->stop();
    QVERIFY(!w.viewer->player().playing());
    QVERIFY(!model->externalPlayback());

    // The viewer closed and opened again, the gauges left open: they follow its playback.
    w.viewer->close();
    QTRY_VERIFY(!w.window.satellites().logViewer());
    QVERIFY(gauges->isVisible());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QVERIFY(w.open(path));
    w.click("ViewerPlay");
    QTRY_VERIFY(model->externalPlayback());
}

void LogViewerTest::valueAxesFollowTheVisibleRange()
{
    Viewer w;
    const QString path = write(w.dir, "drive.csv", recording(20000));
    QVERIFY(w.open(path));
    RecordingChart &chart = w.viewer->chart();
    // All of it: the RPM's scale runs from the wave's foot to the spike.
    QCOMPARE(chart.valueRange(0).second, 9900.f);
    QVERIFY(chart.valueRange(0).first < 1100);
    // Zoomed into the stretch around the spike, the spike fills the height; clear of it, the
    // wave does.
    chart.setView(4990 * 3.4, 5010 * 3.4);
    const auto near = chart.valueRange(0);
    QCOMPARE(near.second, 9900.f);
    QVERIFY2(near.first > 3000, qPrintable(QString::number(near.first)));
    chart.setView(10000 * 3.4, 10100 * 3.4);
    const auto clear = chart.valueRange(0);
    QVERIFY(clear.second < 5000 && clear.second - clear.first < 200);
    // The choice to keep the whole recording's range.
    auto *whole = w.viewer->findChild<QCheckBox *>("ViewerWholeRange");
    QTest::mouseClick(whole, Qt::LeftButton);
    QVERIFY(chart.wholeRange());
    QCOMPARE(chart.valueRange(0).second, 9900.f);
    QTest::mouseClick(whole, Qt::LeftButton);
    QCOMPARE(chart.valueRange(0), clear);

    // The scale is the channel's chosen in the list, or the one under the mouse, in its colour.
    auto *channels = w.viewer->findChild<QListWidget *>("ViewerChannels");
    channels->setCurrentRow(2);
    QCOMPARE(chart.scaleChannel(), 2);
    // Hidden, it gives the scale to the first channel shown; so does a file opened again.
    channels->item(2)->setCheckState(Qt::Unchecked);
    QCOMPARE(chart.scaleChannel(), 0);
    channels->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(chart.scaleChannel(), 2);
    QVERIFY(w.open(path));
    QCOMPARE(chart.scaleChannel(), 0);
    chart.setView(10000 * 3.4, 10100 * 3.4);
    const QRect plot = chart.plotRect();
    const qsizetype record = w.viewer->data()->lastAtOrBefore(chart.msAt(plot.center().x()));
    const float rpm = w.viewer->data()->channels[0].values[size_t(record)];
    const double y =
        plot.top() + 4 + (plot.height() - 8) * (clear.second - rpm) / (clear.second - clear.first);
    const QPoint onRpm(plot.center().x(), int(std::lround(y)));
    QMouseEvent move(QEvent::MouseMove, QPointF(onRpm), chart.mapToGlobal(QPointF(onRpm)),
                     Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&chart, &move);
    QCOMPARE(chart.scaleChannel(), 0);
    const QImage image = chart.grab().toImage();
    int inked = 0;
    for (int x = 0; x < plot.left() - 1; ++x)
        for (int yy = plot.top(); yy < plot.bottom(); ++yy)
            inked += image.pixelColor(x, yy) == RecordingChart::colour(0);
    QVERIFY2(inked > 20, qPrintable(QString::number(inked))); // its numbers, in its colour
}

void LogViewerTest::theCursorIsThePlayhead()
{
    Viewer w;
    QVERIFY(w.open(write(w.dir, "drive.csv", recording(3000))));
    RecordingChart &chart = w.viewer->chart();
    const RecordingData &data = *w.viewer->data();
    // No cursor yet, zoomed in: the first step starts in the view, which stays where it is.
    chart.setView(1000 * 3.4, 2000 * 3.4);
    const double from = chart.fromMs(), to = chart.toMs();
    chart.setFocus();
    QTest::keyClick(w.viewer->windowHandle(), Qt::Key_Right);
    QCOMPARE(chart.fromMs(), from);
    QCOMPARE(chart.toMs(), to);
    QVERIFY2(chart.cursorMs() > from && chart.cursorMs() < to,
             qPrintable(QString::number(chart.cursorMs())));
    chart.fitAll();
    // A click on the plot sets the cursor on a record and the playback there.
    const QRect plot = chart.plotRect();
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(plot.center().x(), plot.center().y()));
    const qsizetype clicked = w.viewer->player().position();
    QVERIFY2(std::abs(clicked - 1500) < 30, qPrintable(QString::number(clicked)));
    QCOMPARE(chart.cursorMs(), data.timeMs[size_t(clicked)]);
    // The arrow keys step the cursor a record, Shift ten; the values follow in the table.
    QWindow *window = w.viewer->windowHandle();
    chart.setFocus();
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Left);
    const qsizetype stepped = clicked + 10;
    QCOMPARE(w.viewer->player().position(), stepped);
    QCOMPARE(chart.cursorMs(), data.timeMs[size_t(stepped)]);
    QCOMPARE(w.statistics()->item(0, 2)->text(),
             QString::number(data.channels[0].values[size_t(stepped)]));
    QVERIFY(w.viewer->status().contains(QStringLiteral("cursor at record %1").arg(stepped + 1)));
    // Play starts from the cursor, not from the start.
    w.click("ViewerPlay");
    QVERIFY(w.viewer->player().playing());
    QVERIFY(w.viewer->player().position() >= stepped);
    w.click("ViewerPlay");
    QVERIFY(w.viewer->player().position() >= stepped);
}

void LogViewerTest::damagedFilesOpenWhatIsWhole()
{
    Viewer w;
    QByteArray cut = recording(100);
    cut.chop(10);
    QVERIFY(w.open(write(w.dir, "cut.csv", cut)));
    QCOMPARE(w.viewer->data()->size(), 99);
    QVERIFY2(w.viewer->status().contains("Left out 1 damaged line: 1 line cut off at the end"),
             qPrintable(w.viewer->status()));

    QSignalSpy opened(w.viewer, &LogViewer::fileOpened);
    w.op.fileAnswers.enqueue(write(w.dir, "noise.bin", QByteArray("\x00\x01\xff garbage", 12)));
    w.click("ViewerOpen");
    QVERIFY(opened.wait(5000));
    QVERIFY(w.op.messages().last().text.contains("noise.bin cannot be shown"));
    QCOMPARE(w.viewer->data()->size(), 99); // what was shown stays
}

void LogViewerTest::zoomedIntoAGap()
{
    // Zoomed into a gap between records (a pause of the transfer): no record is in view, and
    // the status and Where the Engine Ran say so rather than name records outside it.
    Viewer w;
    QVERIFY(w.open(write(w.dir, "gap.csv", recording(200, 100))));
    w.viewer->chart().setView(99 * 3.4 + 1000, 99 * 3.4 + 2000);
    QVERIFY2(w.viewer->status().contains("Showing no records."), qPrintable(w.viewer->status()));
    w.click("ViewerEngineCells");
    QCOMPARE(w.op.messages().size(), 1);
    QVERIFY2(w.op.messages().first().text.contains("No records are in the visible range"),
             qPrintable(w.op.messages().first().text));
    QVERIFY(!w.viewer->findChild<QWidget *>("EngineCells"));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    LogViewerTest windows;
    const std::unique_ptr<QObject> tools = viewerToolsTest();
    return runTests({&windows, tools.get()}, argc, argv);
}

#include "tst_logviewer.moc"
