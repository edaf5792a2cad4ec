// Recordings without a window: the reader on whole, damaged and cut files, the data log's
// timing, the cells' labels, the export.
#include "common/TextCodec.h"
#include "live/LiveValues.h"
#include "live/LoadLabels.h"
#include "live/PageModel.h"
#include "logging/LogFormat.h"
#include "recording/EngineCells.h"
#include "recording/RecordingCsvParser.h"
#include "recording/RecordingExport.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingReader.h"
#include "RecordingFixtures.h"
#include "RecordingTests.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

class RecordingTest : public QObject
{
    Q_OBJECT
private slots:
    void readsWholeRecordings();
    void damagedInputs_data();
    void damagedInputs();
    void piecesReadAsTheWholeIs();
    void readsDataLogs();
    void aHugeFileOfSomethingElseIsRefused();
    void dataLogTiming_data();
    void dataLogTiming();
    void cellsLabelledFromTheRecording();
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
    QTest::newRow("header only, without its line end") << header.chopped(2) << 0 << "";
    QTest::newRow("no time column, without a line end")
        << QByteArray("time_msec,rpm") << 0 << "it has no time_ms column";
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

void RecordingTest::piecesReadAsTheWholeIs()
{
    // The reader takes a file in pieces: wherever a piece ends (inside a row, a quote, a line
    // break, the header), the records and the lines left out are those of the file read in one
    // go. A seeded campaign of odd files cut at random (a failing seed replays).
    const quint32 seed = quint32(qEnvironmentVariableIntValue("QUORVANTA_SEED")) + 1;
    QRandomGenerator random(seed);
    const QByteArray kinds[] = {row(0, 900),
                                row(0, 910, 13.1, "WOT"),
                                row(0, 920, 14.7, "W\r\nOT"),
                                "5,930,8,psi,12,20,3.45,95,30,13.8,14.7,,\"open\r\n",
                                "\r\n",
                                "7,1000,8\r\n",
                                "9,940,8,psi,12,20,3.45,95,30,13.8,14.7,,\"a\"\"b\",\"\",1,1\n",
                                "x,1,2\r\n"};
    const auto read = [](const QByteArray &bytes, const std::vector<qsizetype> &cuts) {
        RecordingData data;
        RecordingCsvParser parser(data, bytes.size());
        qsizetype from = 0;
        for (const qsizetype cut : cuts) {
            parser.feed(bytes.constData() + from, cut - from, cut == bytes.size());
            from = cut;
        }
        parser.finish();
        return data;
    };
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = header;
        double ms = 0;
        for (int r = int(random.bounded(40)); r > 0; --r) {
            QByteArray line = kinds[random.bounded(int(std::size(kinds)))];
            ms += random.bounded(5);
            if (line.startsWith("0,"))
                line = QByteArray::number(ms) + line.mid(1);
            bytes += line;
        }
        if (random.bounded(3) == 0)
            bytes.chop(qsizetype(random.bounded(qMax(qsizetype(1), bytes.size() / 8))));
        std::vector<qsizetype> cuts;
        for (qsizetype at = 0; at < bytes.size();)
            cuts.push_back(at = qMin(bytes.size(), at + 1 + qsizetype(random.bounded(60))));
        const RecordingData whole = read(bytes, {bytes.size()}), pieces = read(bytes, cuts);
        const QString where =
            QStringLiteral("round %1 (QUORVANTA_SEED=%2)").arg(round).arg(seed - 1);
        QVERIFY2(pieces.timeMs == whole.timeMs && pieces.status == whole.status &&
                     pieces.skipReasons == whole.skipReasons &&
                     pieces.channels.size() == whole.channels.size(),
                 qPrintable(where));
        for (size_t c = 0; c < whole.channels.size(); ++c)
            QVERIFY2(std::equal(whole.channels[c].values.begin(), whole.channels[c].values.end(),
                                pieces.channels[c].values.begin(), pieces.channels[c].values.end(),
                                [](float a, float b) { return a == b || (a != a && b != b); }),
                     qPrintable(where));
    }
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

void RecordingTest::aHugeFileOfSomethingElseIsRefused()
{
    // A file opened by mistake (a video, a disk image) is no data log: it is refused at once
    // instead of being read whole as text.
    QTemporaryDir dir;
    QFile file(dir.filePath("video.mp4"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray::fromHex("00000018") + "ftypmp42") == 12);
    QVERIFY(file.resize(qint64(300) << 20)); // sparse: no disk space used
    file.close();
    const RecordingData data = RecordingReader::read(file.fileName());
    QCOMPARE(data.size(), 0);
    QVERIFY2(data.error.contains("far larger than any data log"), qPrintable(data.error));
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

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    RecordingTest reading;
    const std::unique_ptr<QObject> views = recordingViewsTest(), writer = recordingWriterTest(),
                                   times = recordingTimesTest(), exit = recordingExitTest();
    return runTests({&reading, views.get(), writer.get(), times.get(), exit.get()}, argc, argv);
}

#include "tst_recording.moc"
