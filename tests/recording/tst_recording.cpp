// Recordings without a window: the reader on whole and damaged files, the summary pyramid and
// the decimation against brute force, where the engine ran, the player's timing, the writer's
// failures and the export.
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/TextCodec.h"
#include "logging/LogFormat.h"
#include "recording/Decimation.h"
#include "recording/EngineCells.h"
#include "recording/RecordingExport.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingPlayer.h"
#include "recording/RecordingReader.h"
#include "recording/RecordingWriter.h"
#include "recording/SessionRecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

const QByteArray header = RecordingFormat::headerRow().toUtf8() + "\r\n";

// A recording row: time, rpm, afr, status and the running cell; the other values fixed.
QByteArray row(double ms, int rpm, double afr = 14.7, const QByteArray &status = "",
               int rpmSite = 1, int loadSite = 1)
{
    // time_ms, rpm, load, load_unit, tps_pct, timing_deg, injector_ms, water_c, air_c,
    // battery_v, afr, aux1_ms, status, errors, rpm_site, load_site
    return QByteArray::number(ms) + ',' + QByteArray::number(rpm) +
           ",8,psi,12,20,3.45,95,30,13.8," + QByteArray::number(afr) + ",,\"" + status +
           "\",\"\"," + QByteArray::number(rpmSite) + ',' + QByteArray::number(loadSite) + "\r\n";
}

float value(const RecordingData &data, const char *column, qsizetype record)
{
    return data.channels[size_t(data.channelIndex(QLatin1String(column)))].values[size_t(record)];
}

} // namespace

class RecordingTest : public QObject
{
    Q_OBJECT
private slots:
    void readsWholeRecordings();
    void damagedInputs_data();
    void damagedInputs();
    void readsDataLogs();
    void summaryAndDecimationKeepTheExtremes();
    void traceKeepsTheLastRecordAndShowsPauses();
    void engineCells();
    void playerTiming();
    void playerStepsAndSeeks();
    void writerFailuresStopAndSay();
    void exportRoundTrip();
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
    QCOMPARE(data.markers.size(), size_t(1));
    QCOMPARE(data.markers[0].record, 25);
    QCOMPARE(data.markers[0].text, QStringLiteral("Status: WOT"));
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
    QCOMPARE(data.markers.front().text, QStringLiteral("Status: WOT"));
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

    // A full disk (a full device): the writing stops and says why.
    RecordingWriter full;
    QString error;
    QVERIFY(full.open(QStringLiteral("/dev/full"), header, &error));
    QSignalSpy failed(&full, &RecordingWriter::failed);
    QVERIFY(failed.wait(3000));
    QVERIFY2(failed.first().first().toString().contains("No space left on device"),
             qPrintable(failed.first().first().toString()));
    QVERIFY(!full.isOpen());
    full.append(row(0, 900)); // ignored once stopped

    // A good file: the header at once, rows within a quarter second, all of them at the end.
    RecordingWriter writer;
    const QString path = dir.filePath("good.csv");
    QVERIFY(writer.open(path, header, &error));
    writer.append(row(0, 900));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() == header.size() + row(0, 900).size(),
                             RecordingWriter::flushMs * 4);
    for (int i = 1; i < 1000; ++i)
        writer.append(row(i, 900 + i));
    writer.close();
    QCOMPARE(RecordingReader::read(path).size(), 1000);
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

QTEST_GUILESS_MAIN(RecordingTest)
#include "tst_recording.moc"
