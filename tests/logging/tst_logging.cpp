// Data logging on the core: the log text's writers and reader, the logger's states, files,
// chart rebuild and browsing, statistics and notes, playback, the quick data log, the ECU log,
// tuning time and the recording journal.
#include "app/MainControls.h"
#include "common/TextCodec.h"
#include "logging/GaugesControls.h"
#include "logging/LogFormat.h"
#include "logging/LoggerControls.h"
#include "logging/LoggerModel.h"
#include "logging/PlaybackModel.h"
#include "support/Screens.h"
#include "support/TerminalFixture.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The degree sign, appended after the timing and the two temperatures in a written record.
const QString deg = QString(QChar(0xB0));

// Every channel gets its text, and most also get their number. The record writer uses the texts,
// so the expected lines below are built from these strings.
LiveValues sampleValues()
{
    LiveValues v;
    v.rpmText = QStringLiteral("2500");
    v.rpm = 2500;
    v.loadText = QStringLiteral("-10 Hg");
    v.load = -10;
    v.tpsText = QStringLiteral("45");
    v.tps = 45;
    v.timingText = QStringLiteral("18");
    v.timing = 18;
    v.injText = QStringLiteral("2.5sT");
    v.waterText = QStringLiteral("85");
    v.water = 85;
    v.airText = QStringLiteral("30");
    v.air = 30;
    v.batteryText = QStringLiteral("13.80");
    // Keeps the leading zero as a record shows it ("09.8"); afrNumber holds the plain number form.
    v.afrText = QStringLiteral("09.8");
    v.afrNumber = QStringLiteral("9.8");
    v.auxInjText = QStringLiteral("1.20");
    v.statusText = QStringLiteral("IDLE");
    // A non-"." error name. record() overwrites it, so only writers() sees "MAP" in the Errors
    // column.
    v.errorText = QStringLiteral("MAP");
    return v;
}

// A record line with the given number and RPM and status texts.
QString record(int n, int rpm, const QString &status = QStringLiteral("."))
{
    LiveValues v = sampleValues();
    v.rpmText = QString::number(rpm);
    v.statusText = status;
    v.errorText = QStringLiteral(".");
    return LogFormat::recordLine(n, LogFormat::loggerFields(v));
}

// Starts the terminal with the link connected. The temporary directory holds saved files and is
// removed with the fixture.
struct Logging : TerminalFixture
{
    QTemporaryDir dir;
    Logging()
    {
        terminal.start();
        session().connectLink();
    }
    LoggerModel &logger() { return terminal.logger(); }
};

} // namespace

class LoggingTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any fixture is built, so any location the code asks QStandardPaths for
    // during these tests is a test location rather than the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void writers();
    void reader_data();
    void reader();
    void loggerRefusesAndRecords();
    void recordLimitAndNumbering();
    void exitKeepsTheTextLocked();
    void saveOpenRoundTripAndFailures();
    void chartRebuildAndBrowsing();
    void statisticsNotesAndPrint();
    void playback();
    void quickLog();
    void ecuLogAndTuningTime();
    void csvExport();
    void journalKeepsARecordingAcrossACrash();
};

// Checks the exact text each writer produces: every field of a record comes from its text form
// with its unit added (" 45%", "85°c", "13.80v"), and the record ends with a tab, an apostrophe
// and CRLF.
void LoggingTest::writers()
{
    const LiveValues v = sampleValues();
    QCOMPARE(LogFormat::recordLine(12, LogFormat::loggerFields(v)),
             QString("# 12\t2500\t-10 Hg\t 45%\t18" + deg + "\t2.5sT\t85" + deg + "c\t30" + deg +
                     "c\t13.80v\t09.8\t.\t.\tIDLE\tMAP\t'\r\n"));
    const QStringList quick = LogFormat::quickFields(v);
    QCOMPARE(quick[LogFormat::Afr - 1], QStringLiteral("09.8"));
    // The aux injector text "1.20" gains "mS" in the quick log. The quick list is indexed one
    // below each field id.
    QCOMPARE(quick[LogFormat::Aux1 - 1], QStringLiteral("1.20mS"));
    const QDateTime moment(QDate(2026, 3, 7), QTime(14, 5, 9));
    // 14:05:09 is written in 12-hour form with a lower-case "pm" and the weekday and month spelt
    // out. The column titles follow on their own line.
    QCOMPARE(LogFormat::loggerHeader(moment),
             QStringLiteral("\r\n\tQuorvanta DATA Logger\t02:05:09 pm   Saturday, March 7, "
                            "2026\r\n\r\n LOG\tRPM\tLOAD\tT.P.S.\tTiming\tOutput\tWater\t Air\t"
                            "Battery\tAFR\tAux 1\tAux 2\t Status\tErrors\r\n"));
    QVERIFY(LogFormat::quickHeader(moment).endsWith("AFR\tAux 1\r\n"));
    QVERIFY(LogFormat::headerBoxTitles().startsWith(" LOG\t RPM\t LOAD\tT.P.S."));
}

// Each row lists the RPM of every record the reader should return. A malformed line is skipped,
// and the records after it are still read.
void LoggingTest::reader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rpms");
    const QString header = LogFormat::loggerHeader(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    QTest::newRow("header, notes, records")
        << LogFormat::noteBlock("warm up") + header + record(1, 900) + record(2, 1200)
        << QStringList{"900", "1200"};
    QTest::newRow("no #") << header + LogFormat::noteBlock("nothing") << QStringList{};
    // Record numbers are not checked for order or gaps: 7, 3 and 700 are all read.
    QTest::newRow("numbers jump") << record(7, 800) + record(3, 900) + record(700, 1000)
                                  << QStringList{"800", "900", "1000"};
    // Bare LF line ends must read the same as CRLF.
    QString lf = record(1, 900) + record(2, 1200);
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTest::newRow("LF only") << lf << QStringList{"900", "1200"};
    // Removing the first tab joins "# 2" with its RPM, so that record is dropped and only record 3
    // remains.
    QString fewTabs = record(2, 1200);
    fewTabs.remove(fewTabs.indexOf(u'\t'), 1);
    QTest::newRow("too few tabs at the start") << fewTabs + record(3, 1300) << QStringList{"1300"};
    // A line that ends with the apostrophe but has too few tabs is still dropped.
    QTest::newRow("too few tabs in the middle")
        << record(1, 900) + "# 2\t1000\t'\r\n" + record(3, 1300) << QStringList{"900", "1300"};
    QTest::newRow("no apostrophe at the end")
        << record(1, 900) + "# 2\t1000\t\t\t" << QStringList{"900"};
    // fromLatin1 maps each byte to one character, so control bytes and 0xFF reach the reader. That
    // junk line yields nothing.
    QTest::newRow("bytes of every kind")
        << QString::fromLatin1(QByteArray("#\x01'\t#\xff\t'\t'") + "\r\n") + record(5, 500)
        << QStringList{"500"};
}

void LoggingTest::reader()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rpms);
    QStringList read;
    LogFormat::Reader reader(text);
    // next() stays true while records remain. field(Rpm) returns the field's text.
    while (const auto r = reader.next())
        read << r->field(LogFormat::Rpm).toString();
    QCOMPARE(read, rpms);
}

void LoggingTest::loggerRefusesAndRecords()
{
    Logging l;
    LoggerModel &logger = l.logger();
    // With the link down, startStop only reports the missing ECU and leaves recording off.
    l.session().disconnectLink();
    logger.load();
    logger.startStop();
    QCOMPARE(l.op.messages().last().text, QStringLiteral(" No E.C.U. CONNECTED "));
    QVERIFY(!logger.recording());

    l.session().connectLink();
    l.line.feed(dataScreen('T', {{37, flagByte(1)}}));
    logger.startStop();
    QVERIFY(logger.recording());
    // The logger writes a panel of its own: a write of its names to the main window's would
    // fail as undeclared there.
    QVERIFY(&logger.panel() != &l.panel());
    QCOMPARE(logger.panel().text(LoggerControls::startStopButton), QStringLiteral("&LOG OFF"));
    QVERIFY(!logger.panel().isEnabled(LoggerControls::statisticsButton));
    // Each tick appends one record and one chart sample after the header written at the start.
    logger.tick();
    logger.tick();
    QVERIFY(logger.text().contains("Quorvanta DATA Logger"));
    QVERIFY(logger.text().endsWith("\t'\r\n"));
    QVERIFY(logger.text().contains("# 2\t"));
    QCOMPARE(logger.chart().sampleCount(), 2);
    // A status word and an error name each mark every sample.
    l.terminal.live().values().statusText = QStringLiteral("IDLE");
    logger.tick();
    // The two earlier samples: an error marker each; this one: a status and an error marker.
    QCOMPARE(logger.chart().markers().size(), 4);
    // Markers 2 and 3 belong to the third sample, at levels -16 and -20.
    QCOMPARE(logger.chart().markers().at(2).level, -16.0);
    QCOMPARE(logger.chart().markers().at(3).level, -20.0);
    logger.startStop();
    QVERIFY(!logger.recording());
    // Statistics stay disabled while recording and become available once it stops.
    QVERIFY(logger.panel().isEnabled(LoggerControls::statisticsButton));
}

void LoggingTest::recordLimitAndNumbering()
{
    Logging l;
    LoggerModel &logger = l.logger();
    logger.load();
    l.line.feed(dataScreen('T'));
    logger.startStop();
    // Three ticks write records 1 to 3. The second run adds a header, and its first tick writes
    // record 4.
    for (int i = 0; i < 3; ++i)
        logger.tick();
    logger.startStop();
    logger.startStop(); // a second run: its own header, numbering goes on
    logger.tick();
    QCOMPARE(logger.text().count("Quorvanta DATA Logger"), 2);
    QVERIFY(logger.text().contains("# 4\t"));
    // 4 + 496 = 500 records: the limit has been reached, but recording is still on.
    for (int i = 0; i < 496; ++i)
        logger.tick();
    QVERIFY(logger.recording());
    QVERIFY(logger.text().contains("# 500\t"));
    // Saved during the recording: the caption names the file, and the limit leaves it so.
    QTemporaryDir dir;
    l.op.fileAnswers << dir.filePath(QStringLiteral("run.QVL"));
    logger.save();
    const QString caption = logger.panel().text(LoggerControls::window);
    QVERIFY(caption.endsWith(QStringLiteral("run.QVL")));
    logger.tick(); // the 501st tick stops it
    QCOMPARE(logger.panel().text(LoggerControls::window), caption);
    QVERIFY(!logger.recording());
    // The limit leaves the text locked. A further startStop is refused with a message until
    // clear() empties and unlocks it.
    QVERIFY(logger.logLocked());
    QVERIFY(!logger.text().contains("# 501"));
    logger.startStop();
    QCOMPARE(l.op.messages().last().text, QStringLiteral(" Data LOG File currently Open "));
    logger.clear();
    QVERIFY(!logger.logLocked());
    QVERIFY(logger.text().isEmpty());
}

void LoggingTest::exitKeepsTheTextLocked()
{
    Logging l;
    LoggerModel &logger = l.logger();
    logger.load();
    l.line.feed(dataScreen('T'));
    logger.startStop();
    logger.tick();
    logger.startStop();
    const QString text = logger.text();
    // Exit copies the text into the shared log. The next load shows it from there without
    // recording.
    logger.unload(true); // Exit
    QCOMPARE(l.terminal.sharedLog().text(), text);
    logger.load(); // reopening shows it at once, locked
    QCOMPARE(logger.text(), text);
    QVERIFY(logger.logLocked());
    // The chart is rebuilt from the text, so the single recorded record gives one sample.
    QCOMPARE(logger.chart().sampleCount(), 1);
}

void LoggingTest::saveOpenRoundTripAndFailures()
{
    Logging l;
    LoggerModel &logger = l.logger();
    logger.load();
    const QString text = LogFormat::loggerHeader(QDateTime(QDate(2026, 1, 1), QTime(9, 0))) +
                         record(1, 900) + record(2, 1200) + QString("note ") + deg;
    logger.setTextFromEditor(text);
    const QString path = l.dir.filePath("run.QVL");
    l.op.fileAnswers << path;
    logger.save();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A save adds CRLF after the editor text and encodes it with TextCodec. The degree sign at the
    // end exercises that encoding.
    QCOMPARE(file.readAll(), TextCodec::encode(text + "\r\n"));
    file.close();
    QVERIFY(l.op.messages().isEmpty());

    l.op.fileAnswers << path;
    logger.open();
    // Opening reads the CRLF back as part of the text, locks it, copies it to the shared log and
    // rebuilds the chart.
    QCOMPARE(logger.text(), text + "\r\n");
    QVERIFY(logger.logLocked());
    QCOMPARE(l.terminal.sharedLog().text(), text + "\r\n");
    QCOMPARE(logger.chart().sampleCount(), 2);

    // A failed save leaves the text and the older file as they were and says why.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // If the directory is writable and the read-only file still opens for append, permissions are
    // not enforced for this process. That target is skipped, and the missing folder alone tests
    // failure.
    const bool root = QFileInfo(l.dir.path()).isWritable() && QFile(path).open(QIODevice::Append);
    for (const QString &target : {l.dir.filePath("missing/folder/run.QVL"), path}) {
        if (target == path && root)
            continue; // root writes a read-only file: the missing folder stands for it
        l.op.clear();
        logger.setTextFromEditor(QStringLiteral("other"));
        l.op.fileAnswers << target;
        logger.save();
        // Each failure gives exactly one message, naming the path in native separators, and keeps
        // the editor text.
        QCOMPARE(l.op.messages().size(), 1);
        QVERIFY(l.op.messages().first().text.contains(QDir::toNativeSeparators(target)));
        QCOMPARE(logger.text(), QStringLiteral("other"));
    }
    // Gives write permission back, then rereads the file to show the failed saves left the older
    // content untouched.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), TextCodec::encode(text + "\r\n"));

    l.op.clear();
    // Opening a file that does not exist gives one message and leaves the current text as it was.
    l.op.fileAnswers << l.dir.filePath("absent.QVL");
    logger.open();
    QCOMPARE(l.op.messages().size(), 1);
    QCOMPARE(logger.text(), QStringLiteral("other"));
}

void LoggingTest::chartRebuildAndBrowsing()
{
    Logging l;
    LoggerModel &logger = l.logger();
    logger.load();
    QString text;
    // RPM is ten times the record number, and only record 5 has a status other than ".".
    for (int n = 1; n <= 120; ++n)
        text += record(n, n * 10, n == 5 ? QStringLiteral("IDLE") : QStringLiteral("."));
    logger.setTextFromEditor(text);
    logger.redrawChart();
    StripChartModel &chart = logger.chart();
    QCOMPARE(chart.sampleCount(), 120);
    QCOMPARE(chart.span(), 120);
    // Samples carry record numbers: sample 7 is record 7, whose RPM of 70 plots as 0.7.
    QCOMPARE(chart.valueAt(0, 7), 0.7); // RPM / 100
    QCOMPARE(chart.markers().size(), 1);
    QCOMPARE(chart.markers().first().sample, 5);

    // Traced with a 50-wide view over 120 samples: PageUp moves to 50–100 with the cursor at 51.
    // The next PageUp would pass the end, so it stops at 70–120 with the cursor at 119. PageDown
    // then gives 20–70 with the cursor at 69.
    chart.setView(0, 50);
    QVERIFY(logger.browseKey(Qt::Key_PageUp));
    QCOMPARE(std::pair(chart.viewLeft(), chart.viewRight()), std::pair(50, 100));
    QCOMPARE(chart.cursor(), 51);
    logger.browseKey(Qt::Key_PageUp);
    QCOMPARE(std::pair(chart.viewLeft(), chart.viewRight()), std::pair(70, 120));
    QCOMPARE(chart.cursor(), 119);
    logger.browseKey(Qt::Key_PageDown);
    QCOMPARE(std::pair(chart.viewLeft(), chart.viewRight()), std::pair(20, 70));
    QCOMPARE(chart.cursor(), 69);
    // The legend shows the cursor sample's value (record 69, RPM 690).
    QCOMPARE(chart.legend(0), QStringLiteral("RPM 690"));
    QCOMPARE(chart.legend(9), QStringLiteral("(Cursor)"));

    // The record of the cursor's sample is selected in the text.
    QSignalSpy selected(&logger, &LoggerModel::selectText);
    logger.selectCursorRecord();
    QCOMPARE(selected.size(), 1);
    // The first signal argument is a text position. The record's "#" sits one character before it.
    const qsizetype from = selected.first().at(0).value<qsizetype>();
    QVERIFY(logger.text().mid(from - 1).startsWith("# 69\t"));
    QCOMPARE(logger.panel().text(LoggerControls::recordNumber), QStringLiteral("69"));

    // Fewer than 51 samples: the pages and the ends leave the view and the cursor.
    logger.setTextFromEditor(record(1, 100) + record(2, 200));
    logger.redrawChart();
    chart.setCursor(1);
    for (int key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home})
        logger.browseKey(key);
    QCOMPARE(chart.cursor(), 1);
    logger.browseKey(Qt::Key_Left); // at 1: stays
    QCOMPARE(chart.cursor(), 1);
    logger.browseKey(Qt::Key_Right);
    logger.browseKey(Qt::Key_Right); // at the last sample: stays
    QCOMPARE(chart.cursor(), 2);
}

void LoggingTest::statisticsNotesAndPrint()
{
    Logging l;
    LoggerModel &logger = l.logger();
    logger.load();
    // Three RPMs give a maximum of 6500, a minimum of 800 and an average of 9740 / 3 = 3246.67,
    // shown as 3247.
    logger.setTextFromEditor(record(1, 800) + record(2, 6500) + record(3, 2440));
    logger.redrawChart();
    logger.insertStatistics();
    const QStringList lines = logger.text().split("\r\n");
    QVERIFY(lines.at(0).startsWith("DataLOG STATISTICS - \t"));
    QCOMPARE(lines.at(1), QStringLiteral("RPM\tMax 6500\t\tMin 800\t\tAvg 3247"));
    // Every record carries "2.5sT", so the injector line shows 2.50mS for all three figures.
    QCOMPARE(lines.at(5), QString("INJmS\tMax 2.50mS\tMin 2.50mS\tAvg 2.50mS"));
    QCOMPARE(lines.at(10), QString());
    QVERIFY(!logger.panel().isEnabled(LoggerControls::statisticsButton));
    QVERIFY(!logger.chartView()); // statistics are shown as text

    // Three answers to the note dialog: an empty one, then "first", then "second".
    l.op.inputAnswers << std::optional<QString>(QString()) << std::optional<QString>("first")
                      << std::optional<QString>("second");
    const QString before = logger.text();
    logger.insertNote();
    QCOMPARE(logger.text(), before); // an empty note adds nothing
    logger.insertNote();
    logger.insertNote();
    // Each note goes to the top of the text, so the later note comes first, ahead of the
    // statistics block.
    QVERIFY(logger.text().startsWith("NOTES: second\r\n\r\nNOTES: first\r\n\r\nDataLOG"));
    QCOMPARE(l.op.asked().last(), QStringLiteral("input: Insert Notes in DATA LOG"));
}

void LoggingTest::playback()
{
    Logging l;
    // Playback reads whatever the shared log holds: here a quick-log header and three records.
    l.terminal.sharedLog().replace(LogFormat::quickHeader(QDateTime::currentDateTime()) +
                                   record(1, 1000) + record(2, 2000) + record(3, 3000));
    PlaybackModel gauges(l.session(), l.terminal.live(), l.terminal.sharedLog());
    gauges.load(); // the ticks below are run by hand: no event loop runs in this test
    QCOMPARE(gauges.panel().text(GaugesControls::playState), QStringLiteral("Push PLAY"));
    gauges.play();
    gauges.tick();
    QCOMPARE(gauges.panel().text(GaugesControls::recordNumber), QStringLiteral("1"));
    // A record of 1000 RPM sets the RPM dial's value to 1.0.
    QCOMPARE(gauges.panel().get(GaugesControls::rpmDial, ControlPanel::Prop::Value).toDouble(),
             1.0);
    QCOMPARE(gauges.panel().get(GaugesControls::loadDial, ControlPanel::Prop::Caption).toString(),
             QStringLiteral("-10 Hg"));
    // The AFR display shows "9.8" from the record's "09.8".
    QCOMPARE(gauges.panel().text(GaugesControls::afrDisplay), QStringLiteral("9.8"));
    QCOMPARE(gauges.panel().back(GaugesControls::airDial), (Rgb{0, 128, 255}));
    gauges.pause();
    QCOMPARE(gauges.panel().text(GaugesControls::playState), QStringLiteral("PAUSED"));
    QCOMPARE(gauges.panel().text(GaugesControls::pauseButton), QStringLiteral("&RESUME"));
    // A second pause resumes play. Two ticks then reach record 3, and one more tick finishes.
    gauges.pause();
    gauges.tick();
    gauges.tick();
    QCOMPARE(gauges.panel().text(GaugesControls::recordNumber), QStringLiteral("3"));
    gauges.tick();
    QCOMPARE(gauges.panel().text(GaugesControls::playState), QStringLiteral("Finished"));
    QVERIFY(!gauges.playing());

    // STOP from pause returns to live mode with the timer running.
    gauges.play();
    gauges.tick();
    gauges.pause();
    gauges.stop();
    QCOMPARE(gauges.panel().text(GaugesControls::playState), QStringLiteral("Stopped"));
    QVERIFY(gauges.tickTimer().isActive());
    l.line.feed(dataScreen('T', {{40, "35"}}));
    gauges.tick(); // live
    // After STOP the ticks show live values. A live air field of 35 gives the air dial a different
    // colour from the played record's 30.
    QCOMPARE(gauges.panel().back(GaugesControls::airDial), (Rgb{0, 0, 255}));
    QCOMPARE(gauges.panel().get(GaugesControls::rpmDial, ControlPanel::Prop::Caption).toString(),
             l.terminal.live().values().rpmText);

    // An empty store leaves nothing to play.
    const LogStore none;
    PlaybackModel nothing(l.session(), l.terminal.live(), none);
    nothing.load();
    QCOMPARE(nothing.panel().text(GaugesControls::playState), QStringLiteral("NO Data"));
}

void LoggingTest::quickLog()
{
    Logging l;
    QuickLog &quick = l.terminal.quickLog();
    // R twice before any screen: the header alone.
    quick.toggle();
    quick.toggle();
    QVERIFY(l.terminal.sharedLog().text().contains("Quorvanta Quick DataLog"));
    QVERIFY(!l.terminal.sharedLog().text().contains(u'#'));

    // Records are written once the live window is active: 501 screens give records up to 500, and
    // the log then stops by itself.
    l.terminal.live().setWindowActive(true);
    quick.toggle();
    QVERIFY(quick.active());
    for (int n = 0; n < 501; ++n)
        l.line.feed(dataScreen('T', {{55, "09.8"}}));
    QVERIFY(!quick.active());
    QCOMPARE(l.panel().text(MainControls::rxData), QStringLiteral("0"));
    const QString text = l.terminal.sharedLog().text();
    QVERIFY(text.contains("# 500\t"));
    QVERIFY(!text.contains("# 501"));
    LogFormat::Reader reader(text);
    // Field 55 of each screen carries "09.8", which the reader turns into the number 9.8.
    QCOMPARE(reader.next()->number(LogFormat::Afr), 9.8);

    // It stops with the disconnected layout; a start without the link does nothing.
    quick.toggle();
    // Disconnecting stops the log, and a toggle without the link leaves it off.
    l.session().disconnectLink();
    QVERIFY(!quick.active());
    quick.toggle();
    QVERIFY(!quick.active());
}

void LoggingTest::ecuLogAndTuningTime()
{
    // Three ECU records (positions from the "#"), one cut short.
    const auto ecuRecord = [](const QByteArray &rpm, const QByteArray &flags) {
        QByteArray r = "#" + rpm + "00000" + " 12" + " 15" + "45" + " 88" + " 25" + "14.7" + "C8" +
                       "28" + "10" + flags + "@";
        return r + "'";
    };
    // The short "#12345'" record between the second and third yields no record, yet the third
    // record is still numbered 3.
    const QString log = QString::fromLatin1(ecuRecord("35", "@@") + ecuRecord("10", "A@") +
                                            "#12345'" + ecuRecord("20", "@@"));
    const QString text =
        LogFormat::convertEcuLog(log, false, QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    QVERIFY(text.startsWith("\r\n\tQuorvanta E.C.U. DataLog\t"));
    QStringList records;
    LogFormat::Reader reader(text);
    while (const auto r = reader.next())
        records << r->field(LogFormat::Rpm).toString() + u'|' +
                       r->field(LogFormat::Aux2).toString();
    QCOMPARE(records, (QStringList{"3320|.", "1000|.", "2000|."}));
    QVERIFY(text.contains("# 3\t2000\t"));
    // ECU records keep units the logger also writes: "psi" after the load, "%" after the TPS and a
    // degree sign after the timing.
    QVERIFY(text.contains("\t 12psi\t 45%\t 15" + deg + "\t"));

    // The time taken runs from the start instant, past midnight too.
    const QDateTime start(QDate(2026, 1, 1), QTime(23, 30, 0));
    // 23:30:00 plus 3605 seconds passes midnight to 00:30:05, and the time taken is still
    // 01:00:05.
    const QString report = LogFormat::tuningTimeReport(start, start.addSecs(3605));
    // The start time is printed in 12-hour form with an upper-case "PM".
    QVERIFY(report.contains("  Time Started  - \t11:30:00 PM\r\n"));
    QVERIFY(report.endsWith("  Time Taken - \t01:00:05\r\n"));
}

void LoggingTest::csvExport()
{
    const QString csv = LogFormat::csvOf(LogFormat::noteBlock("x") + record(1, 900) +
                                         record(2, 1200, QStringLiteral("IDLE \"x\"")));
    // The note block gives no row, so a header row and the two records remain.
    const QStringList rows = csv.split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), QStringLiteral("record,rpm,load,load_unit,tps_pct,timing_deg,"
                                        "injector_ms,water_c,air_c,battery_v,afr,aux1_ms,status,"
                                        "errors"));
    // The load splits into a number and the unit "inHg", and the "." in Aux 1 becomes an empty
    // cell. Status and errors stay quoted text.
    QCOMPARE(rows.at(1), QStringLiteral("1,900,-10,inHg,45,18,2.5,85,30,13.8,9.8,,\".\",\".\""));
    // A quote inside the status is doubled within the quoted field.
    QVERIFY(rows.at(2).endsWith(",\"IDLE \"\"x\"\"\",\".\""));
}

void LoggingTest::journalKeepsARecordingAcrossACrash()
{
    QString journalText;
    {
        Logging l;
        LoggerModel &logger = l.logger();
        logger.load();
        l.line.feed(dataScreen('T'));
        logger.startStop();
        logger.tick();
        logger.tick();
        // While recording, the journal holds the same text as the logger.
        journalText = l.terminal.journal().read();
        QCOMPARE(journalText, logger.text());
        // The program ends here without Exit, Clear or Save.
    }
    Logging next;
    next.op.questionAnswers << true;
    // The next start answers yes when asked, and the journal's text becomes the shared log, so the
    // logger shows record 2 again.
    QVERIFY(next.terminal.offerJournal());
    QCOMPARE(next.terminal.sharedLog().text(), journalText);
    next.terminal.logger().load();
    QVERIFY(next.terminal.logger().text().contains("# 2\t"));
    // A clean Exit removes it.
    next.terminal.logger().unload(true);
    // Unlike the fixture that ended without Exit, unload(true) deletes the journal.
    QVERIFY(!next.terminal.journal().exists());
}

QTEST_MAIN(LoggingTest)
#include "tst_logging.moc"
