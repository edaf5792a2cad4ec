// Recordings without a window: the reader on whole and damaged files, the summary pyramid and
// the decimation against brute force, where the engine ran, the player's timing, the writer's
// failures and the export.
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/TextCodec.h"
#include "live/LiveValues.h"
#include "live/LoadLabels.h"
#include "live/PageModel.h"
#include "logging/LogFormat.h"
#include "recording/Decimation.h"
#include "recording/EngineCells.h"
#include "recording/RecordingExport.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingPlayer.h"
#include "recording/RecordingReader.h"
#include "recording/RecordingSink.h"
#include "recording/RecordingWriter.h"
#include "recording/SessionRecorder.h"
#include "RecordingFixtures.h"
#include "RecordingTests.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

class RecordingTest : public QObject
{
    Q_OBJECT
private slots:
    void readsWholeRecordings();
    void damagedInputs_data();
    void damagedInputs();
    void readsDataLogs();
    void dataLogTiming_data();
    void dataLogTiming();
    void cellsLabelledFromTheRecording();
    void summaryAndDecimationKeepTheExtremes();
    void traceKeepsTheLastRecordAndShowsPauses();
    void engineCells();
    void playerTiming();
    void playerStepsAndSeeks();
    void writerFailuresStopAndSay();
    void stopWritesEverythingOnASlowDisk();
    void aFailedLastWriteIsSaid();
    void recordingsOfTheSameSecond();
    void aTakenNameIsNeverWrittenOver_data();
    void aTakenNameIsNeverWrittenOver();
    void aDeletedRecordingStops();
    void statusWithALineBreakStaysOneRow();
    void exportRoundTrip();
    void everyChannelsColumnAndUnits_data();
    void everyChannelsColumnAndUnits();
};

void RecordingTest::readsWholeRecordings()
{
    QByteArray bytes = header;
    for (int i = 0; i < 50; ++i)
        bytes += row(i * 3.4, 800 + i * 10, 14.7, i < 25 ? "" : "WOT");
    const RecordingData data = RecordingReader::readBytes(bytes, "r.csv");
    QVERIFY(data.error.isEmpty());
    QCOMPARE(data.size(), 50);
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(value(data, "rpm", 49), 1290.f);
    QCOMPARE(value(data, "afr", 0), 14.7f);
    QVERIFY(std::isnan(value(data, "aux1_ms", 0))); // an empty cell is no value
    QCOMPARE(data.timeMs[10], 34.0);
    QCOMPARE(data.words.value(data.loadUnit[3]), QStringLiteral("psi"));
    QCOMPARE(data.rpmSite.size(), size_t(50));
    // The status word's change is a marker.
    const std::vector<RecordingData::Marker> markers = data.markersIn(0, data.size(), 10);
    QCOMPARE(markers.size(), size_t(1));
    QCOMPARE(markers[0].record, 25);
    QCOMPARE(data.markerText(markers[0]), QStringLiteral("Status: WOT"));
    const QStringList fields = data.loggerFields(49);
    QCOMPARE(fields.size(), LogFormat::fieldCount);
    QCOMPARE(LogFormat::recordOf(fields).number(LogFormat::Rpm), 1290.0);
    QCOMPARE(fields[LogFormat::Load - 1], QStringLiteral("8psi"));
}

void RecordingTest::damagedInputs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("said"); // in the skip reasons, or the error when nothing opens
    const QByteArray good = row(0, 900) + row(3.4, 910);
    QTest::newRow("empty") << QByteArray() << 0 << "the file is empty";
    QTest::newRow("no header, no log")
        << QByteArray("hello\r\nworld\r\n") << 0 << "neither a recording nor a data log";
    QTest::newRow("header only") << header << 0 << "";
    QTest::newRow("cut off by a crash")
        << header + good + row(6.8, 920).left(20) << 2 << "1 line cut off at the end";
    QTest::newRow("wrong field count")
        << header + good + "10,1000,8\r\n" + row(10, 930) << 3 << "with 3 fields instead of 16";
    QTest::newRow("not a number") << header + good + row(10, 930).replace("930", "9x0") << 2
                                  << "with a value that is not a number (first: line 4)";
    QTest::newRow("not UTF-8") << header + good + row(10, 930, 14.7, "\xff\xfe") << 2
                               << "with bytes that are not UTF-8";
    QTest::newRow("time going back")
        << header + good + row(1, 930) + row(10, 940) << 3 << "with a time before the line above";
    QTest::newRow("quote not closed")
        << header + good + "10,930,8,psi,12,20,3.45,95,30,13.8,14.7,,\"WOT,\"\",1,1\r\n"
        << 2 << "with quotes out of place";
    QTest::newRow("text after a quote")
        << header + good + "10,930,8,psi,12,20,3.45,95,30,13.8,14.7,,\"WOT\"x,\"\",1,1\r\n"
        << 2 << "with quotes out of place";
    // The site labels' sources: the configuration byte is a number like the sites.
    const auto withSetup = [](QByteArray line, const QByteArray &setup) {
        return line.replace("\r\n", setup + "\r\n");
    };
    const QByteArray setupHeader = withSetup(header, ",ecu_type,config_byte,load_scale");
    const QByteArray setupRows =
        withSetup(row(0, 900), ",\"A\",5,") + withSetup(row(3.4, 910), ",\"A\",5,");
    QTest::newRow("configuration byte not a number")
        << setupHeader + setupRows + withSetup(row(10, 930), ",\"A\",x,") << 2
        << "with a value that is not a number (first: line 4)";
    QTest::newRow("configuration byte out of range")
        << setupHeader + setupRows + withSetup(row(10, 930), ",\"A\",300,") << 3 << "";
    QTest::newRow("configuration byte without the ECU type")
        << withSetup(header, ",config_byte") + withSetup(row(0, 900), ",5") << 1 << "";
    // Older recordings wrote a status word's line break inside its quotes: the row goes on
    // over the next line, and the break reads as a blank. A quote that never closes takes
    // only its own line.
    const QByteArray broken = "10,930,8,psi,12,20,3.45,95,30,13.8,14.7,,\"W\r\nOT\",\"\",1,1\r\n";
    QTest::newRow("status across a line break") << header + good + broken + row(20, 940) << 4 << "";
    QTest::newRow("a quote that never closes")
        << header + good + "10,930,8,psi,12,20,3.45,95,30,13.8,14.7,,\"WOT,\"\",1,1\r\n" +
               row(20, 940) + row(30, 950) + row(40, 960) + row(50, 970) + row(60, 980)
        << 7 << "1 line with quotes out of place (first: line 4)";
    QTest::newRow("a status cut off before a whole row")
        << header + good + "10,930,8,psi,12,20,3.45,95,30,13.8,14.7,,\"WO\r\n" +
               row(20, 940, 14.7, "WOT")
        << 3 << "1 line with quotes out of place (first: line 4)";
    QTest::newRow("line feeds only, no BOM trouble")
        << "\xEF\xBB\xBF" + QByteArray(header).replace("\r\n", "\n") +
               "0,900,8,psi,1,2,3,4,5,6,7,,\"\",\"\",1,1\n"
        << 1 << "";
}

void RecordingTest::damagedInputs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QFETCH(QString, said);
    // Through a real file, as the viewer reads it.
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const RecordingData data = RecordingReader::read(path);
    QCOMPARE(data.size(), records);
    const QString told = data.error + data.skipReasons.join(u';');
    QVERIFY2(told.contains(said), qPrintable(told));
    if (!data.error.isEmpty())
        QCOMPARE(data.size(), 0);
}

void RecordingTest::readsDataLogs()
{
    const QString log =
        LogFormat::loggerHeader(QDateTime(QDate(2026, 5, 1), QTime(10, 0))) +
        LogFormat::recordLine(1, {"3320", "8psi", " 12%", "20\u00B0", "3.45mS", "95\u00B0c",
                                  "30\u00B0c", "13.8v", "14.7", ".", ".", "WOT", "."}) +
        LogFormat::recordLine(2, {"3400", "9psi", " 14%", "21\u00B0", "3.50mS", "96\u00B0c",
                                  "31\u00B0c", "13.8v", "14.2", ".", ".", "", "."});
    const RecordingData data = RecordingReader::readBytes(TextCodec::encode(log), "log.QVL");
    QVERIFY(data.error.isEmpty());
    QVERIFY(data.dataLog);
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.timeMs[1], double(LogFormat::tickMs));
    QCOMPARE(value(data, "rpm", 1), 3400.f);
    QCOMPARE(value(data, "water_c", 0), 95.f);
    QVERIFY(data.rpmSite.empty()); // a data log has no running cell
    QCOMPARE(data.markerText(data.markersIn(0, data.size(), 1).front()),
             QStringLiteral("Status: WOT"));
}

void RecordingTest::dataLogTiming_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<bool>("inRecords");
    const QDateTime at(QDate(2026, 5, 1), QTime(10, 0));
    QTest::newRow("logger") << LogFormat::loggerHeader(at) << false;
    QTest::newRow("two logger runs")
        << LogFormat::loggerHeader(at) + LogFormat::loggerHeader(at) << false;
    QTest::newRow("quick data log") << LogFormat::quickHeader(at) << true;
    QTest::newRow("ECU log") << LogFormat::ecuHeader(at) << true;
    QTest::newRow("no title") << QString() << true;
    QTest::newRow("logger and quick")
        << LogFormat::loggerHeader(at) + LogFormat::quickHeader(at) << true;
}

void RecordingTest::dataLogTiming()
{
    // Only a logger's log is 175 ms a record; the others count records and say so.
    QFETCH(QString, titles);
    QFETCH(bool, inRecords);
    QString log = titles;
    for (int n = 1; n <= 3; ++n)
        log += LogFormat::recordLine(n, {"3320", "8psi", " 12%", "20", "3.45mS", "95", "30",
                                         "13.8v", "14.7", ".", ".", "", "."});
    const RecordingData data = RecordingReader::readBytes(TextCodec::encode(log), "log.QVL");
    QCOMPARE(data.size(), 3);
    QCOMPARE(data.timeInRecords, inRecords);
    QCOMPARE(data.timeMs[2], 2.0 * LogFormat::tickMs);
}

void RecordingTest::cellsLabelledFromTheRecording()
{
    // An ECU of type A with MAP sensor 1 and RPM range 4, the extended scale from record 3:
    // the grid's labels come from the recording, not from whatever ECU is connected now.
    const auto recorded = [](int ms, int configByte, bool extended, const QString &afr,
                             const QString &ecuType = QStringLiteral("A")) {
        LiveValues values = screen(3000);
        values.ecuType = ecuType;
        values.configByte = configByte;
        values.afrText = afr;
        return RecordingFormat::row(ms, values, extended).toUtf8() + "\r\n";
    };
    const QByteArray bytes = RecordingFormat::headerRow().toUtf8() + "\r\n" +
                             recorded(0, 5, false, "14.0") + recorded(10, 5, false, "    ") +
                             recorded(20, 6, true, "15.0") + recorded(30, 6, true, "    ");
    const RecordingData data = RecordingReader::readBytes(bytes, "labels.csv");
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(data.setups.size(), size_t(2));
    const EngineCells::Labels first = EngineCells::labelsAt(data, 1);
    QCOMPARE(first.rpm, PageModel::siteLabels(PageModel::Sites::Rpm, 4, {}));
    QCOMPARE(first.load, LoadLabels::labelsFor(u'A', 1, false, false));
    const EngineCells::Labels last = EngineCells::labelsAt(data, 3);
    QCOMPARE(last.load, LoadLabels::labelsFor(u'A', 2, false, true));
    // A blank ratio is no ratio: the cell's mean is of the two that were there.
    QVERIFY(std::isnan(value(data, "afr", 1)));
    QCOMPARE(EngineCells::of(data).meanAfr(3, 4), 14.5);
    QCOMPARE(EngineCells::of(data, 0, 1).meanAfr(3, 4), 14.0); // a stretch of it
    QCOMPARE(EngineCells::of(data, 0, 1).records(3, 4), 2);
    // The export keeps them; a recording from before says nothing and shows numbers.
    const RecordingData back =
        RecordingReader::readBytes(RecordingExport::csv(data, 1, 3), "back.csv");
    QCOMPARE(EngineCells::labelsAt(back, 2).load, last.load);
    QCOMPARE(EngineCells::labelsAt(back, 0).load, first.load);
    // Another ECU type: labelled by pressure, as its table view labels them (the table's screen
    // is not one that loads by throttle); a configuration byte out of range is no byte.
    const RecordingData other = RecordingReader::readBytes(
        RecordingFormat::headerRow().toUtf8() + "\r\n" + recorded(0, 1, false, "14.0", "B") +
            recorded(10, 300, false, "14.0", "B"),
        "other.csv");
    QCOMPARE(other.size(), 2);
    QCOMPARE(EngineCells::labelsAt(other, 0).load, LoadLabels::labelsFor(u'B', 1, false, false));
    QCOMPARE(EngineCells::labelsAt(other, 0).load.first(), QStringLiteral("30 Hg"));
    QCOMPARE(EngineCells::labelsAt(other, 1).load, EngineCells::labelsAt(other, 0).load);
    const RecordingData old = RecordingReader::readBytes(header + row(0, 900), "old.csv");
    QCOMPARE(old.size(), 1);
    QVERIFY(EngineCells::labelsAt(old, 0).rpm.isEmpty());
    QVERIFY(EngineCells::labelsAt(old, 0).load.isEmpty());
}

void RecordingTest::summaryAndDecimationKeepTheExtremes()
{
    // A quiet signal with single-sample spikes up and down, and holes without values.
    constexpr int n = 200000;
    QByteArray bytes = header;
    QRandomGenerator random(7);
    std::vector<std::pair<int, int>> spikes;
    for (int k = 0; k < 40; ++k)
        spikes.push_back({int(random.bounded(n)), k % 2 ? 500 : 9000});
    RecordingData data;
    data.channels.push_back({"rpm", "RPM", "rpm", {}, {}});
    for (int i = 0; i < n; ++i) {
        data.timeMs.push_back(i * 3.4);
        float v = 2000 + 100 * std::sin(i / 500.0);
        if (i % 977 == 0)
            v = std::nanf("");
        data.channels[0].values.push_back(v);
    }
    for (const auto &[at, v] : spikes)
        data.channels[0].values[size_t(at)] = float(v);
    data.finish();
    const std::vector<float> &values = data.channels[0].values;

    // The pyramid agrees with a walk over the samples, on ranges of every size.
    for (int k = 0; k < 300; ++k) {
        const qsizetype from = random.bounded(n), length = random.bounded(k < 100 ? 40 : n);
        const qsizetype to = std::min<qsizetype>(from + length, n);
        RangeSummary::Stats walked;
        for (qsizetype i = from; i < to; ++i)
            walked.add(values[size_t(i)]);
        const RangeSummary::Stats fast = data.channels[0].summary.over(from, to);
        const RangeSummary::Extremes extremes = data.channels[0].summary.extremes(from, to);
        QCOMPARE(fast.count, walked.count);
        QCOMPARE(extremes.any(), walked.any());
        if (walked.any()) {
            QCOMPARE(fast.min, walked.min);
            QCOMPARE(fast.max, walked.max);
            QCOMPARE(extremes.min, walked.min);
            QCOMPARE(extremes.max, walked.max);
            QVERIFY(std::abs(fast.sum - walked.sum) < 1e-6 * std::abs(walked.sum) + 1e-6);
        }
    }

    // Zoomed all the way out, every spike is the extreme of its pixel column.
    for (const int width : {97, 640, 1920}) {
        const double from = 0, to = data.timeMs.back() + 1;
        const std::vector<Decimation::Column> columns =
            Decimation::columns(data, 0, from, to, width);
        QCOMPARE(int(columns.size()), width);
        for (const auto &[at, v] : spikes) {
            const int x = int((data.timeMs[size_t(at)] - from) / (to - from) * width);
            const Decimation::Column &c = columns[size_t(x)];
            QVERIFY(c.any);
            QVERIFY2(v > 2000 ? c.max == float(v) : c.min == float(v),
                     qPrintable(QStringLiteral("spike %1 at %2, column %3: %4..%5")
                                    .arg(v)
                                    .arg(at)
                                    .arg(x)
                                    .arg(c.min)
                                    .arg(c.max)));
        }
    }
}

void RecordingTest::traceKeepsTheLastRecordAndShowsPauses()
{
    // Records 3.4 ms apart, a pause of 5 s after record 3000 (a transfer window held the
    // line), a spike in the very last record.
    constexpr int n = 6000, width = 500, height = 100;
    RecordingData data;
    data.channels.push_back({"rpm", "RPM", "rpm", {}, {}});
    for (int i = 0; i < n; ++i) {
        data.timeMs.push_back(i * 3.4 + (i >= 3000 ? 5000 : 0));
        data.channels[0].values.push_back(i == n - 1 ? 9000.f : float(2000 + i % 10 * 10));
    }
    data.finish();
    const double first = data.timeMs.front(), last = data.timeMs.back();

    // Fitted to all (the range ends at the last record), the last column shows the spike.
    QCOMPARE(Decimation::columns(data, 0, first, last, width).back().max, 9000.f);
    const std::vector<Decimation::Span> all =
        Decimation::trace(data, 0, Decimation::columnStarts(data, first, last, width), first, last,
                          height, 2000, 9000);
    QCOMPARE(all.back().top, 0);

    // The pause is empty and the records either side are joined, zoomed out (twelve records a
    // column) as zoomed in (a few pixels a record).
    const double pauseFrom = data.timeMs[2999], pauseTo = data.timeMs[3000];
    for (const auto &[from, to] :
         {std::pair{first, last}, std::pair{pauseFrom - 100, pauseFrom + 400},
          std::pair{pauseTo - 400, pauseTo + 100}}) {
        const std::vector<Decimation::Span> spans = Decimation::trace(
            data, 0, Decimation::columnStarts(data, from, to, width), from, to, height, 2000, 9000);
        const double step = (to - from) / width;
        for (int x = 0; x < width; ++x) {
            const double left = from + x * step, right = left + step;
            if (left > pauseFrom && right < pauseTo)
                QVERIFY2(
                    spans[size_t(x)].empty(),
                    qPrintable(QStringLiteral("column %1 of %2..%3").arg(x).arg(from).arg(to)));
            else if (right <= pauseFrom || left >= pauseTo)
                QVERIFY2(
                    !spans[size_t(x)].empty(),
                    qPrintable(QStringLiteral("column %1 of %2..%3").arg(x).arg(from).arg(to)));
        }
    }
}

void RecordingTest::engineCells()
{
    // 10 ms in cell (3, 5) four times, 20 ms in (16, 16) with ratios 12 and 13, a one-minute
    // gap counted as a second, records outside the grid left out.
    QByteArray bytes = header;
    bytes += row(0, 1500, 14, "", 3, 5) + row(10, 1500, 14, "", 3, 5) +
             row(20, 1500, 15, "", 3, 5) + row(30, 1500, 15, "", 3, 5) +
             row(40, 9000, 12, "", 16, 16) + row(60, 9000, 13, "", 16, 16) +
             row(60060, 800, 14, "", 0, 0) + row(60070, 800, 14, "", 1, 1);
    const RecordingData data = RecordingReader::readBytes(bytes, "cells.csv");
    QCOMPARE(data.size(), 8);
    const EngineCells cells = EngineCells::of(data);
    QVERIFY(cells.hasCells());
    QCOMPARE(cells.timeMs(3, 5), 40.0);
    QCOMPARE(cells.records(3, 5), 4);
    QCOMPARE(cells.meanAfr(3, 5), 14.5);
    QCOMPARE(cells.timeMs(16, 16), 20.0 + EngineCells::longestStepMs);
    QCOMPARE(cells.meanAfr(16, 16), 12.5);
    QVERIFY(cells.visited(1, 1)); // the last record: visited, for no time
    QCOMPARE(cells.timeMs(1, 1), 0.0);
    // The last record of a stretch counts up to the next one, past the stretch.
    QCOMPARE(EngineCells::of(data, 0, 0).timeMs(3, 5), 10.0);
    QCOMPARE(EngineCells::of(data, 4, 5).timeMs(16, 16), 20.0 + EngineCells::longestStepMs);
    QVERIFY(!cells.visited(2, 2));
    QVERIFY(std::isnan(cells.meanAfr(2, 2)));
    QCOMPARE(cells.totalMs(), 40.0 + 20 + EngineCells::longestStepMs);
    QVERIFY(!EngineCells::of(
                 RecordingReader::readBytes(
                     TextCodec::encode(LogFormat::recordLine(1, QStringList(13, "1"))), "log.QVL"))
                 .hasCells());
}

void RecordingTest::playerTiming()
{
    // Ten seconds of records 5 ms apart at 4×: after about 1.5 s the position is at about
    // 6 s of recording time, and the playback ends on the last record.
    auto data = std::make_shared<RecordingData>();
    data->channels.push_back({"rpm", "RPM", "rpm", {}, {}});
    for (int i = 0; i <= 2000; ++i) {
        data->timeMs.push_back(i * 5.0);
        data->channels[0].values.push_back(float(i));
    }
    data->finish();
    RecordingPlayer player;
    player.setData(data);
    player.setSpeed(4);
    int moves = 0;
    connect(&player, &RecordingPlayer::positionChanged, this, [&moves] { ++moves; });
    QElapsedTimer clock;
    player.play();
    clock.start();
    QTest::qWait(1500);
    const double played = data->timeMs[size_t(player.position())];
    const double expected = double(clock.elapsed()) * 4;
    QVERIFY2(std::abs(played - expected) < 0.03 * expected + 40,
             qPrintable(QStringLiteral("%1 ms played, %2 expected").arg(played).arg(expected)));
    QVERIFY(moves > 50); // it moves smoothly, not in a few jumps
    QTRY_VERIFY_WITH_TIMEOUT(!player.playing(), 5000);
    QCOMPARE(player.position(), data->size() - 1);

    // A change of speed goes on from the time played, not from the record's time before it.
    auto slow = std::make_shared<RecordingData>();
    for (int i = 0; i < 3; ++i)
        slow->timeMs.push_back(i * 1000.0);
    player.setData(slow);
    player.setSpeed(1);
    player.play();
    QTest::qWait(300);
    const double before = player.playedMs();
    player.setSpeed(2);
    QVERIFY2(player.playedMs() >= before && before > 200,
             qPrintable(QStringLiteral("%1 then %2").arg(before).arg(player.playedMs())));
    player.pause();
}

void RecordingTest::playerStepsAndSeeks()
{
    auto data = std::make_shared<RecordingData>();
    for (int i = 0; i < 10; ++i)
        data->timeMs.push_back(i * 100.0);
    RecordingPlayer player;
    player.setData(data);
    QList<qsizetype> positions;
    connect(&player, &RecordingPlayer::positionChanged, this,
            [&positions](qsizetype p) { positions << p; });
    player.step(1);
    player.step(1);
    player.step(-5); // not before the first
    player.seekTime(750);
    player.seekRecord(99); // not past the last
    player.step(1);
    QCOMPARE(positions, (QList<qsizetype>{1, 2, 0, 7, 9}));
    player.play(); // at the end: from the start again
    QVERIFY(player.playing());
    QCOMPARE(player.position(), 0);
    player.pause();
    QVERIFY(!player.playing());
}

void RecordingTest::writerFailuresStopAndSay()
{
    QTemporaryDir dir;
    ScriptedOperator op;
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)));

    // A folder that cannot be made.
    SessionRecorder blocked(op, clock);
    QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
    blocked.setFolder(dir.filePath("file/recordings"));
    QVERIFY(!blocked.start());
    QCOMPARE(op.messages().size(), 1);
    QVERIFY2(op.messages().last().text.contains("2026-12-13_14-05-22.csv"),
             qPrintable(op.messages().last().text));

    // A full disk: the writing ends by itself and says why.
    RecordingWriter full;
    auto noRoom = std::make_shared<TestDisk>();
    noRoom->full = true;
    QSignalSpy failed(&full, &RecordingWriter::finished);
    full.start(std::make_unique<TestSink>(noRoom), "full.csv", header);
    QVERIFY(failed.wait(3000));
    QCOMPARE(failed.first().at(0).toBool(), false);
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("No space left on device"));
    QVERIFY(!full.isOpen() && !full.finishing());
    full.append(row(0, 900)); // ignored once stopped

    // A good file: the header at once, rows within a quarter second, all of them at the end.
    RecordingWriter writer;
    QString path, error;
    std::unique_ptr<FileSink> sink = FileSink::create(dir.filePath("good"), ".csv", &path, &error);
    QVERIFY2(sink, qPrintable(error));
    writer.start(std::move(sink), path, header);
    writer.append(row(0, 900));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() == header.size() + row(0, 900).size(),
                             RecordingWriter::flushMs * 4);
    for (int i = 1; i < 1000; ++i)
        writer.append(row(i, 900 + i));
    QSignalSpy finished(&writer, &RecordingWriter::finished);
    writer.finish();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(RecordingReader::read(path).size(), 1000);
}

void RecordingTest::stopWritesEverythingOnASlowDisk()
{
    // Stop while a write is still on its way to a slow disk (a USB stick): the stop returns at
    // once, the status says the last rows are being written, a new recording waits for them,
    // and the rows handed over behind the write and those not yet handed over all reach the
    // file before it closes.
    ScriptedOperator op;
    ManualClock clock;
    SessionRecorder recorder(op, clock);
    QTemporaryDir dir;
    recorder.setFolder(dir.path());
    auto disk = std::make_shared<TestDisk>();
    disk->slow = true;
    writeTo(recorder, disk);
    QVERIFY(recorder.start());
    QVERIFY(disk->writing.tryAcquire(1, 5000)); // the header's write is in flight
    for (int i = 0; i < 300; ++i)
        recorder.record(screen(1000 + i));
    QTest::qWait(RecordingWriter::flushMs * 3 / 2); // one batch handed over, behind it
    for (int i = 300; i < 500; ++i)
        recorder.record(screen(1000 + i));
    // Should the stop wait for the disk, this lets it go on after a while, and says so.
    QSemaphore stopped;
    std::atomic_bool stopWaited = false;
    std::thread guard([&] {
        if (!stopped.tryAcquire(1, 5000)) {
            stopWaited = true;
            disk->released.release(1000);
        }
    });
    QSignalSpy finished(&recorder, &SessionRecorder::finished);
    recorder.stop();
    stopped.release();
    guard.join();
    QVERIFY(!stopWaited);
    QVERIFY(!recorder.recording());
    QVERIFY(recorder.finishing());
    QCOMPARE(recorder.statusText(), QStringLiteral("Writing the recording's last rows..."));
    QVERIFY(!recorder.start());
    QCOMPARE(op.messages().size(), 1);
    QVERIFY2(op.messages().first().text.contains("still being written"),
             qPrintable(op.messages().first().text));

    disk->released.release(1000);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!recorder.finishing());
    QCOMPARE(recorder.statusText(), QString());
    QVERIFY(disk->closed);
    QCOMPARE(op.messages().size(), 1);
    const RecordingData data = RecordingReader::readBytes(disk->kept, "slow.csv");
    QCOMPARE(data.size(), 500);
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(value(data, "rpm", 499), 1499.f);
}

void RecordingTest::aFailedLastWriteIsSaid()
{
    // The disk fills up between the last quarter second and the stop: the stop says so,
    // naming the file and the system's reason, once.
    ScriptedOperator op;
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)));
    SessionRecorder recorder(op, clock);
    QTemporaryDir dir;
    recorder.setFolder(dir.path());
    auto disk = std::make_shared<TestDisk>();
    writeTo(recorder, disk);
    QSignalSpy changed(&recorder, &SessionRecorder::recordingChanged);
    QVERIFY(recorder.start());
    QTRY_VERIFY([&] {
        const std::lock_guard lock(disk->lock);
        return disk->writes == 1;
    }());
    {
        const std::lock_guard lock(disk->lock);
        disk->full = true;
    }
    for (int i = 0; i < 10; ++i)
        recorder.record(screen(900 + i));
    QSignalSpy finished(&recorder, &SessionRecorder::finished);
    recorder.stop();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().first().toBool(), false);
    QTest::qWait(50); // nothing more comes
    QCOMPARE(op.messages().size(), 1);
    const QString said = op.messages().first().text;
    QVERIFY2(said.contains("2026-12-13_14-05-22.csv") && said.contains("No space left on device"),
             qPrintable(said));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().first().toBool(), false);

    // The same on a writer alone: the close says it could not write.
    RecordingWriter writer;
    auto full = std::make_shared<TestDisk>();
    full->slow = true;
    writer.start(std::make_unique<TestSink>(full), "full.csv", header);
    QVERIFY(full->writing.tryAcquire(1, 5000));
    {
        const std::lock_guard lock(full->lock);
        full->full = true;
    }
    QSignalSpy closed(&writer, &RecordingWriter::finished);
    writer.finish();
    full->released.release();
    QVERIFY(closed.wait(3000));
    QCOMPARE(closed.first().at(0).toBool(), false);
    QCOMPARE(closed.first().at(1).toString(), QStringLiteral("No space left on device"));
}

void RecordingTest::recordingsOfTheSameSecond()
{
    // Two terminals started in the same second, and a file of that name already there: each
    // recording gets a file of its own, and nothing is written over.
    QTemporaryDir dir;
    ScriptedOperator op;
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)));
    const QString taken = dir.filePath("2026-12-13_14-05-22_2.csv");
    QFile file(taken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    SessionRecorder first(op, clock), second(op, clock);
    first.setFolder(dir.path());
    second.setFolder(dir.path());
    QVERIFY(first.start());
    QVERIFY(second.start());
    QCOMPARE(QFileInfo(first.path()).fileName(), QStringLiteral("2026-12-13_14-05-22.csv"));
    QCOMPARE(QFileInfo(second.path()).fileName(), QStringLiteral("2026-12-13_14-05-22_3.csv"));
    first.record(screen(1111));
    second.record(screen(2222));
    second.record(screen(2223));
    for (SessionRecorder *recorder : {&first, &second}) {
        QSignalSpy finished(recorder, &SessionRecorder::finished);
        recorder->stop();
        QVERIFY(finished.wait(3000));
    }
    QCOMPARE(RecordingReader::read(first.path()).size(), 1);
    QCOMPARE(RecordingReader::read(second.path()).size(), 2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    QVERIFY(op.messages().isEmpty());
}

void RecordingTest::aTakenNameIsNeverWrittenOver_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("another terminal's file") << false;
    QTest::newRow("a link to nowhere") << true;
}

void RecordingTest::aTakenNameIsNeverWrittenOver()
{
    // What stands at the name (made between a check and the open, by another terminal) is
    // left as it is: the recording takes the next name.
    QFETCH(bool, link);
    QTemporaryDir dir;
    const QString base = dir.filePath("2026-12-13_14-05-22");
    const QString target = dir.filePath("elsewhere.csv");
    if (link) {
        QVERIFY(QFile::link(target, base + ".csv"));
    } else {
        QFile other(base + ".csv");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("kept");
    }
    QString path, error;
    std::unique_ptr<FileSink> sink = FileSink::create(base, ".csv", &path, &error);
    QVERIFY2(sink, qPrintable(error));
    QCOMPARE(path, base + "_2.csv");
    QVERIFY(sink->write("mine", &error));
    QVERIFY(sink->close(&error));
    QFile mine(path), other(base + ".csv");
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
    QVERIFY(!QFileInfo::exists(target));
    if (!link) {
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("kept"));
    }
}

void RecordingTest::aDeletedRecordingStops()
{
    // The folder deleted under a running recording: writes to the deleted file would go on
    // succeeding, so the next one stops the recording and says which file.
    QTemporaryDir dir;
    ScriptedOperator op;
    ManualClock clock;
    SessionRecorder recorder(op, clock);
    recorder.setFolder(dir.filePath("recordings"));
    QVERIFY(recorder.start());
    const QString path = recorder.path();
    recorder.record(screen(900));
    QTRY_VERIFY(QFileInfo(path).size() > header.size());
    QVERIFY(QDir(dir.filePath("recordings")).removeRecursively());
    recorder.record(screen(910));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.recording(), RecordingWriter::flushMs * 8);
    QCOMPARE(op.messages().size(), 1);
    const QString said = op.messages().first().text;
    QVERIFY2(said.contains(QDir::toNativeSeparators(path)) && said.contains("deleted") &&
                 !said.contains("is kept"),
             qPrintable(said));

    // Deleted after the last write, and stopped with nothing more to write: the close sees it.
    QVERIFY(recorder.start());
    recorder.record(screen(920));
    QTRY_VERIFY(QFileInfo(recorder.path()).size() > header.size());
    QVERIFY(QDir(dir.filePath("recordings")).removeRecursively());
    QSignalSpy finished(&recorder, &SessionRecorder::finished);
    recorder.stop();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(op.messages().size(), 2);
    QVERIFY2(op.messages().last().text.contains("deleted"), qPrintable(op.messages().last().text));
}

void RecordingTest::statusWithALineBreakStaysOneRow()
{
    QByteArray bytes = RecordingFormat::headerRow().toUtf8() + "\r\n";
    bytes += RecordingFormat::row(0, screen(900, QStringLiteral("W\r\nOT"))).toUtf8() + "\r\n";
    bytes += RecordingFormat::row(5, screen(910, QStringLiteral("A \"B\"\n"))).toUtf8() + "\r\n";
    const RecordingData data = RecordingReader::readBytes(bytes, "breaks.csv");
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.words.value(data.status[0]), QStringLiteral("W  OT"));
    QCOMPARE(data.words.value(data.status[1]), QStringLiteral("A \"B\""));
    QCOMPARE(data.rpmSite[1], quint8(3));
}

void RecordingTest::exportRoundTrip()
{
    QByteArray bytes = header;
    for (int i = 0; i < 100; ++i)
        bytes += row(i * 3.4, 800 + i, 14.7 - i * 0.01, i % 10 ? "" : "Cr\"ank", i % 16 + 1, 2);
    const RecordingData data = RecordingReader::readBytes(bytes, "r.csv");
    QTemporaryDir dir;
    QString error;
    QVERIFY(RecordingExport::writeCsv(data, 20, 39, dir.filePath("part.csv"), &error));
    const RecordingData part = RecordingReader::read(dir.filePath("part.csv"));
    QCOMPARE(part.size(), 20);
    QCOMPARE(part.skippedLines, 0);
    for (qsizetype i = 0; i < 20; ++i) {
        QCOMPARE(part.timeMs[size_t(i)], data.timeMs[size_t(i + 20)]);
        for (const char *column : {"rpm", "afr", "battery_v"})
            QCOMPARE(value(part, column, i), value(data, column, i + 20));
        QCOMPARE(part.words.value(part.status[size_t(i)]),
                 data.words.value(data.status[size_t(i + 20)]));
        QCOMPARE(part.rpmSite[size_t(i)], data.rpmSite[size_t(i + 20)]);
    }
    QVERIFY(!RecordingExport::writeCsv(data, 0, 9, dir.filePath("no/such/folder.csv"), &error));
    QVERIFY(!error.isEmpty());

    // A data log's status with a line break in it, and a value no float holds: the export
    // still reads back whole (the break a blank, the value none).
    const QString log =
        LogFormat::recordLine(1, {"3320", "8psi", " 12%", "20", "3.45mS", "95", "30", "13.8v",
                                  "14.7", ".", ".", "W\r\nOT", "."}) +
        LogFormat::recordLine(2, {QString(60, u'5'), "8psi", " 12%", "20", "3.45mS", "95", "30",
                                  "13.8v", "14.7", ".", ".", "", "."});
    const RecordingData fromLog = RecordingReader::readBytes(TextCodec::encode(log), "log.QVL");
    QCOMPARE(fromLog.size(), 2);
    QVERIFY(std::isnan(value(fromLog, "rpm", 1)));
    const RecordingData back =
        RecordingReader::readBytes(RecordingExport::csv(fromLog, 0, 1), "back.csv");
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.words.value(back.status[0]), QStringLiteral("W  OT"));

    // A column named with a comma stays one column.
    const RecordingData named =
        RecordingReader::readBytes("time_ms,rpm,\"boost,psi\"\r\n0,800,5\r\n1,810,6\r\n", "n.csv");
    QCOMPARE(named.size(), 2);
    const RecordingData namedBack =
        RecordingReader::readBytes(RecordingExport::csv(named, 0, 1), "n2.csv");
    QCOMPARE(namedBack.size(), 2);
    QCOMPARE(namedBack.skippedLines, 0);
    QCOMPARE(value(namedBack, "boost,psi", 1), 6.0f);
}

void RecordingTest::everyChannelsColumnAndUnits_data()
{
    QTest::addColumn<int>("field");       // in the data log's record, from 1
    QTest::addColumn<QString>("logText"); // that field as the data log writes it
    QTest::addColumn<QString>("column");  // in the CSV export, the recording, the JSON lines
    QTest::addColumn<QString>("name");    // in the viewer
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("readBack"); // the field made again from the value read back
    const QString degree(QChar(0xB0));
    const QString degreeC = degree + "C";
    const QString degreeLowC = degree + "c";
    // clang-format off
    QTest::newRow("rpm") << 1 << " 2500" << "rpm" << "RPM" << "rpm" << 2500.0 << "2500";
    QTest::newRow("load") << 2 << "-10 Hg" << "load" << "Load" << "psi / \u2212inHg" << -10.0
                          << "-10 Hg";
    QTest::newRow("tps") << 3 << " 45%" << "tps_pct" << "TPS" << "%" << 45.0 << " 45%";
    QTest::newRow("timing") << 4 << "18" + degree << "timing_deg" << "Timing" << degree << 18.0
                            << "18" + degree;
    QTest::newRow("injector") << 5 << "2.50mS" << "injector_ms" << "Injector" << "ms" << 2.5
                              << "2.5mS";
    QTest::newRow("water") << 6 << " 85" + degreeLowC << "water_c" << "Water" << degreeC << 85.0
                           << "85" + degreeLowC;
    QTest::newRow("air") << 7 << " 30" + degreeLowC << "air_c" << "Air" << degreeC << 30.0
                         << "30" + degreeLowC;
    QTest::newRow("battery") << 8 << "13.80v" << "battery_v" << "Battery" << "V" << 13.8
                             << "13.8v";
    QTest::newRow("afr") << 9 << "14.7" << "afr" << "AFR" << "a/f" << 14.7 << "14.7";
    // The auxiliary injector is in the quick data log's record only.
    QTest::newRow("aux1") << 10 << "1.20mS" << "aux1_ms" << "Aux 1" << "ms" << 1.2 << "1.2mS";
    // clang-format on
}

void RecordingTest::everyChannelsColumnAndUnits()
{
    QFETCH(int, field);
    QFETCH(QString, logText);
    QFETCH(QString, column);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(double, value);
    QFETCH(QString, readBack);
    LiveValues v;
    v.rpmText = QStringLiteral(" 2500");
    v.loadText = QStringLiteral("-10 Hg");
    v.tpsText = QStringLiteral("45");
    v.timingText = QStringLiteral("18");
    v.injText = QStringLiteral("2.50mS");
    v.waterText = QStringLiteral(" 85");
    v.airText = QStringLiteral(" 30");
    v.batteryText = QStringLiteral("13.80");
    v.afrText = v.afrNumber = QStringLiteral("14.7");
    v.auxInjText = QStringLiteral("1.20");
    const QStringList fields =
        field == LogFormat::Aux1 ? LogFormat::quickFields(v) : LogFormat::loggerFields(v);
    QCOMPARE(fields.at(field - 1), logText);

    // The data log's CSV export: the column, after the record number, holds the plain value.
    const QString log = LogFormat::recordLine(1, fields);
    const QStringList csv = LogFormat::csvOf(log).split(QStringLiteral("\r\n"));
    const QStringList exportColumns = csv.at(0).split(u',');
    const qsizetype at = exportColumns.indexOf(column);
    QVERIFY(at > 0);
    QCOMPARE(csv.at(1).split(u',').at(at).toDouble(), value);

    // A session recording: the same column after its time, named and with its unit in a viewer.
    const QStringList recordingColumns = RecordingFormat::headerRow().split(u',');
    QCOMPARE(recordingColumns.indexOf(column), at);
    const RecordingData recording =
        RecordingReader::readBytes(RecordingFormat::headerRow().toUtf8() + "\r\n" +
                                       RecordingFormat::row(0, v).toUtf8() + "\r\n",
                                   "r.csv");
    const int channel = recording.channelIndex(column);
    QVERIFY(channel >= 0);
    QCOMPARE(recording.channels[size_t(channel)].name, name);
    QCOMPARE(recording.channels[size_t(channel)].unit, unit);

    // The data log read back: the same name, unit and value; and its record written again.
    const RecordingData fromLog = RecordingReader::readBytes(TextCodec::encode(log), "log.QVL");
    const int logChannel = fromLog.channelIndex(column);
    QVERIFY(logChannel >= 0);
    QCOMPARE(fromLog.channels[size_t(logChannel)].unit, unit);
    QCOMPARE(fromLog.channels[size_t(logChannel)].values[0], float(value));
    QCOMPARE(fromLog.loggerFields(0).at(field - 1), readBack);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    RecordingTest reading;
    const std::unique_ptr<QObject> times = recordingTimesTest(), exit = recordingExitTest();
    return runTests({&reading, times.get(), exit.get()}, argc, argv);
}

#include "tst_recording.moc"
