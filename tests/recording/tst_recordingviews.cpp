// What the viewer and the player make of a recording: the summary pyramid and the decimation
// against brute force, the trace with its pauses, where the engine ran, the player's timing,
// and every channel's column, name and unit.
#include "common/TextCodec.h"
#include "live/LiveValues.h"
#include "logging/LogFormat.h"
#include "recording/Decimation.h"
#include "recording/EngineCells.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingPlayer.h"
#include "recording/RecordingReader.h"
#include "RecordingFixtures.h"
#include "RecordingTests.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

class RecordingViewsTest : public QObject
{
    Q_OBJECT
private slots:
    void summaryAndDecimationKeepTheExtremes();
    void traceKeepsTheLastRecordAndShowsPauses();
    void engineCells();
    void playerTiming();
    void playerStepsAndSeeks();
    void everyChannelsColumnAndUnits_data();
    void everyChannelsColumnAndUnits();
};

void RecordingViewsTest::summaryAndDecimationKeepTheExtremes()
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

void RecordingViewsTest::traceKeepsTheLastRecordAndShowsPauses()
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

void RecordingViewsTest::engineCells()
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

void RecordingViewsTest::playerTiming()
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

void RecordingViewsTest::playerStepsAndSeeks()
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

void RecordingViewsTest::everyChannelsColumnAndUnits_data()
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

void RecordingViewsTest::everyChannelsColumnAndUnits()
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

std::unique_ptr<QObject> recordingViewsTest()
{
    return std::make_unique<RecordingViewsTest>();
}

#include "tst_recordingviews.moc"
