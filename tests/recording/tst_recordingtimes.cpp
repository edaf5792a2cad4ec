// A recording's times: times no recording can have, stamps in whole ms that share a time or
// come in a burst after the terminal was busy (no false pause), real pauses and playback that
// skips them, the start's wall-clock time and stamps to the microsecond, the data log's own
// CSV and an export that keeps a log without timing without it, and the cost of a status word
// that flickers.
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/TextCodec.h"
#include "logging/LogFormat.h"
#include "recording/Decimation.h"
#include "recording/RecordingExport.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingMeasures.h"
#include "recording/RecordingPlayer.h"
#include "recording/RecordingReader.h"
#include "RecordingFixtures.h"
#include "RecordingTests.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// The bytes the program holds on its heap now.
qint64 heapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// The decode times of a stream of screens `step` ms apart (give or take `jitter`): from record
// `stallAt` on the terminal was busy for `stallMs` and then took the screens it held in one
// go; after record `pauseAt` the screens stopped for `pauseMs`. In whole ms when `wholeMs`.
QByteArray stream(int n, double step, double jitter, int stallAt, double stallMs, int pauseAt,
                  double pauseMs, bool wholeMs)
{
    QRandomGenerator random(41);
    std::vector<double> arrivals;
    double t = 0;
    for (int i = 0; i < n; ++i) {
        arrivals.push_back(t);
        t += step + jitter * (2 * random.generateDouble() - 1) + (i == pauseAt ? pauseMs : 0);
    }
    QByteArray bytes = "time_ms,rpm\r\n";
    const double busyUntil = stallAt >= 0 ? arrivals[size_t(stallAt)] + stallMs : -1;
    double last = 0;
    for (int i = 0; i < n; ++i) {
        double decoded = arrivals[size_t(i)];
        if (i > stallAt && decoded < busyUntil)
            decoded = busyUntil + 0.01 * (i - stallAt); // held, then decoded one after another
        last = std::max(last, decoded);
        bytes += (wholeMs ? QByteArray::number(qint64(std::floor(last)))
                          : RecordingFormat::timeText(last).toLatin1()) +
                 ',' + QByteArray::number(900 + i % 50) + "\r\n";
    }
    return bytes;
}

QString pausesOf(const RecordingData &data)
{
    QStringList pauses;
    for (qsizetype r = data.pauses.next(0, data.size()); r >= 0;
         r = data.pauses.next(r + 1, data.size()))
        pauses << QString::number(r);
    return pauses.join(u',');
}

// One record per status word, `n` of them: a word that holds, or one that flickers between
// two of the same length every record.
QByteArray statusRecording(int n, bool flicker)
{
    QByteArray bytes = header;
    bytes.reserve(qsizetype(n) * 72);
    for (int i = 0; i < n; ++i) {
        bytes += QByteArray::number(i * 3);
        bytes += ",2500,8,psi,12,20,3.45,95,30,13.8,14.7,,\"";
        bytes += flicker && i % 2 ? "WARM" : "IDLE";
        bytes += "\",\"\",1,1\r\n";
    }
    return bytes;
}

} // namespace

class RecordingTimesTest : public QObject
{
    Q_OBJECT
private slots:
    void timesNoRecordingHas_data();
    void timesNoRecordingHas();
    void onlyRealPausesArePauses_data();
    void onlyRealPausesArePauses();
    void playbackSkipsPauses();
    void startAndStampsToTheMicrosecond();
    void dataLogCsvAndExportKeepTheirTiming_data();
    void dataLogCsvAndExportKeepTheirTiming();
    void aFlickeringStatusCostsWhatASteadyOneDoes();
};

void RecordingTimesTest::timesNoRecordingHas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("said");
    QTest::newRow("huge") << QByteArray("time_ms,rpm\r\n100000000000000000,900\r\n") << 0
                          << "1 line with a time below 0 or beyond a year (first: line 2)";
    QTest::newRow("negative") << QByteArray("time_ms,rpm\r\n-5,900\r\n0,910\r\n") << 1
                              << "with a time below 0 or beyond a year";
    QTest::newRow("beyond a year")
        << QByteArray("time_ms,rpm\r\n0,900\r\n40000000000,910\r\n5,920\r\n") << 2
        << "with a time below 0 or beyond a year (first: line 3)";
    QTest::newRow("infinite") << QByteArray("time_ms,rpm\r\ninf,900\r\n1,910\r\n") << 1
                              << "with a value that is not a number";
    QTest::newRow("descending") << QByteArray("time_ms,rpm\r\n10,900\r\n5,910\r\n20,920\r\n") << 2
                                << "with a time before the line above";
    QTest::newRow("equal") << QByteArray("time_ms,rpm\r\n7,900\r\n7,910\r\n7,920\r\n") << 3 << "";
    QTest::newRow("record number 0") << QByteArray("record,rpm\r\n0,900\r\n1,910\r\n") << 1
                                     << "with a record number below 1 or beyond a year's";
}

void RecordingTimesTest::timesNoRecordingHas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QFETCH(QString, said);
    const RecordingData data = RecordingReader::readBytes(bytes, "times.csv");
    QCOMPARE(data.size(), records);
    QVERIFY2(data.skipReasons.join(u';').contains(said), qPrintable(data.skipReasons.join(u';')));
    for (const double ms : data.timeMs)
        QVERIFY(ms >= 0 && ms <= RecordingData::timeLimitMs);
    QVERIFY(!data.pauses.any(0, data.size())); // records sharing one time pause nowhere
}

void RecordingTimesTest::onlyRealPausesArePauses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("pauses"); // the records after which the screens stopped
    QTest::newRow("whole ms, a 24 ms stall caught up")
        << stream(3000, 2, 0.9, 1000, 24, -1, 0, true) << "";
    QTest::newRow("whole ms, a 300 ms stall caught up")
        << stream(3000, 2, 0.9, 1000, 300, -1, 0, true) << "";
    QTest::newRow("whole ms, most steps 0 (a faster line), a stall and a pause")
        << stream(6000, 0.5, 0.2, 2000, 40, 4000, 2000, true) << "4000";
    QTest::newRow("sub-ms, a stall and a pause")
        << stream(3000, 3.4, 0.5, 500, 60, 1500, 5000, false) << "1500";
    QTest::newRow("whole ms, screens lost for 100 ms")
        << stream(3000, 2, 0.9, -1, 0, 1000, 100, true) << "1000";
}

void RecordingTimesTest::onlyRealPausesArePauses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, pauses);
    const RecordingData data = RecordingReader::readBytes(bytes, "stream.csv");
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(pausesOf(data), pauses);
    // Drawn across the whole recording, a pause is a gap and a stall is none.
    const int width = 3000;
    const double from = data.timeMs.front(), to = data.timeMs.back();
    const std::vector<Decimation::Span> spans = Decimation::trace(
        data, 0, Decimation::columnStarts(data, from, to, width), from, to, 50, 900, 949);
    const auto gaps = std::count_if(spans.begin(), spans.end(), [](auto s) { return s.empty(); });
    QVERIFY2(pauses.isEmpty() ? gaps == 0 : gaps > 0, qPrintable(QString::number(gaps)));
}

void RecordingTimesTest::playbackSkipsPauses()
{
    // Ten records 10 ms apart, then a minute without screens, then ten more.
    auto data = std::make_shared<RecordingData>();
    for (int i = 0; i < 20; ++i)
        data->timeMs.push_back(i * 10.0 + (i >= 10 ? 60000 : 0));
    data->finish();
    QVERIFY(data->pauseAfter(9));
    RecordingPlayer player;
    player.setData(data);
    // Skipping: the minute takes one usual step.
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() == 19, 20000);
    // In real time the playback waits at the last record before the pause.
    player.setRealTime(true);
    player.seekRecord(0);
    player.play();
    QTRY_COMPARE(player.position(), 9);
    QTest::qWait(300);
    QCOMPARE(player.position(), 9);
    player.pause();
}

void RecordingTimesTest::startAndStampsToTheMicrosecond()
{
    ScriptedOperator op;
    const QDateTime started(QDate(2026, 5, 1), QTime(10, 0, 0, 250));
    ManualClock clock(started);
    SessionRecorder recorder(op, clock);
    QTemporaryDir dir;
    recorder.setFolder(dir.path());
    auto disk = std::make_shared<TestDisk>();
    writeTo(recorder, disk);
    QVERIFY(recorder.start());
    for (int i = 0; i < 300; ++i)
        recorder.record(screen(900 + i));
    QSignalSpy finished(&recorder, &SessionRecorder::finished);
    recorder.stop();
    QVERIFY(finished.wait(5000));

    // As a spreadsheet reads it: one header cell a column, the times plain decimals.
    const QList<QByteArray> lines = disk->kept.trimmed().split('\n');
    const qsizetype cells = lines.first().count(',');
    QVERIFY(lines.first().trimmed().endsWith(
        RecordingFormat::startColumn(started).toUtf8())); // "start=2026-05-01T10:00:00.250+.."
    static const QRegularExpression plain(QStringLiteral("^\\d+(\\.\\d{1,3})?$"));
    int fractional = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QCOMPARE(lines[i].count(','), cells);
        const QString time = QString::fromLatin1(lines[i].left(lines[i].indexOf(',')));
        QVERIFY2(plain.match(time).hasMatch(), qPrintable(time));
        fractional += time.contains(u'.');
    }
    QVERIFY(fractional > 0); // three hundred screens at once are apart by microseconds

    const RecordingData data = RecordingReader::readBytes(disk->kept, "drive.csv");
    QCOMPARE(data.size(), 300);
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(data.start.toMSecsSinceEpoch(), started.toMSecsSinceEpoch());
    QVERIFY(!data.startFromName);
    QCOMPARE(RecordingMeasures::clockAt(data.start, 1234.4), QStringLiteral("10:00:01.484"));
    QVERIFY(RecordingMeasures::where(data, 0).contains(QStringLiteral("(10:00:00.2")));
    // An export carries it; an older recording takes it from the name the terminal gave it.
    const RecordingData part =
        RecordingReader::readBytes(RecordingExport::csv(data, 100, 199), "part.csv");
    QCOMPARE(part.size(), 100);
    QCOMPARE(part.start, data.start);
    QCOMPARE(part.timeMs.front(), data.timeMs[100]);
    const QByteArray older = header + row(0, 900) + row(3.4, 910);
    const RecordingData named = RecordingReader::readBytes(older, "/x/2026-05-01_10-00-00_2.csv");
    QVERIFY(named.startFromName);
    QCOMPARE(named.start.time(), QTime(10, 0));
    QVERIFY(!RecordingReader::readBytes(older, "/x/my drive.csv").start.isValid());
}

void RecordingTimesTest::dataLogCsvAndExportKeepTheirTiming_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("counted"); // the log does not say its timing
    QTest::addColumn<QByteArray>("exportedHeader");
    const QDateTime at(QDate(2026, 5, 1), QTime(10, 0));
    QString records;
    for (int n = 1; n <= 4; ++n)
        records += LogFormat::recordLine(n, {QString::number(3000 + n), "8psi", " 12%", "20",
                                             "3.45mS", "95", "30", "13.8v", "14.7", ".", ".",
                                             n == 3 ? "WOT" : "", "."});
    const QString logger = LogFormat::loggerHeader(at) + records;
    const QString quick = LogFormat::quickHeader(at) + records;
    QTest::newRow("log2csv and the logger's export")
        << LogFormat::csvOf(logger).toUtf8() << true << QByteArray("record,");
    QTest::newRow("a quick data log") << TextCodec::encode(quick) << true << QByteArray("record,");
    QTest::newRow("a logger's data log")
        << TextCodec::encode(logger) << false << QByteArray("time_ms,");
}

void RecordingTimesTest::dataLogCsvAndExportKeepTheirTiming()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, counted);
    QFETCH(QByteArray, exportedHeader);
    const RecordingData data = RecordingReader::readBytes(bytes, "log.csv");
    QVERIFY2(data.error.isEmpty(), qPrintable(data.error));
    QCOMPARE(data.size(), 4);
    QCOMPARE(data.timeInRecords, counted);
    QCOMPARE(value(data, "rpm", 3), 3004.f);
    QCOMPARE(data.markerText(data.markersIn(0, 4, 1).front()), QStringLiteral("Status: WOT"));
    // Records 2 to 4 exported and read again: the same records, counted as they were.
    const QByteArray exported = RecordingExport::csv(data, 1, 3);
    QVERIFY2(exported.startsWith(exportedHeader), exported.constData());
    const RecordingData back = RecordingReader::readBytes(exported, "back.csv");
    QCOMPARE(back.size(), 3);
    QCOMPARE(back.timeInRecords, counted);
    QCOMPARE(back.timeMs.front(), data.timeMs[1]);
    QCOMPARE(value(back, "rpm", 0), 3002.f);
    QVERIFY(!back.start.isValid()); // no clock it never had
}

void RecordingTimesTest::aFlickeringStatusCostsWhatASteadyOneDoes()
{
    // A million records whose status word changes every record (an intermittent sensor fault)
    // hold as much memory as a million with one word, give or take a few MB.
    constexpr int n = 1000000;
    qint64 held[2] = {0, 0};
    for (const bool flicker : {false, true}) {
        const QByteArray bytes = statusRecording(n, flicker);
        const qint64 before = heapBytes();
        const RecordingData data = RecordingReader::readBytes(bytes, "status.csv");
        held[flicker] = heapBytes() - before;
        QCOMPARE(data.size(), n);
        QCOMPARE(data.markersIn(0, n, n).size(), size_t(flicker ? n : 1));
    }
    qInfo("heap held: steady %lld kB, flickering %lld kB", held[0] >> 10, held[1] >> 10);
    QVERIFY2(held[1] <= held[0] + 4 * 1024 * 1024,
             qPrintable(QStringLiteral("steady %1 MB, flickering %2 MB")
                            .arg(held[0] >> 20)
                            .arg(held[1] >> 20)));
}

std::unique_ptr<QObject> recordingTimesTest()
{
    return std::make_unique<RecordingTimesTest>();
}

#include "tst_recordingtimes.moc"
