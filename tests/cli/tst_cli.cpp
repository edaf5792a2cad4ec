// quorvanta-cli as a shell runs it, against the virtual ECU on a pseudo-terminal: read-map as
// the maps window reads and saves, burn then verify, the ECU's faults with their exit codes
// and nothing written after a failure, monitor's CSV and JSON lines, diff and log2csv, bad
// arguments, and no GUI library linked.
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/TextCodec.h"
#include "common/Wait.h"
#include "link/QtSerialLine.h"
#include "logging/LogFormat.h"
#include "support/SimProcess.h"
#include "transfer/MapText.h"
#include "transfer/ProgrammerModel.h"
#include "transfer/SafeBurn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Result of one run of the command line program: its exit code and everything it wrote to standard
// output and standard error, kept apart.
struct Run
{
    // Stays -1 only if the Run is built by hand; cli() always fills it with the exit code or -2.
    int exit = -1;
    QString out, err;
};

// Starts the program at QUORVANTA_CLI_PATH with the given arguments and waits at most two minutes
// for it. A non-empty dataHome becomes XDG_DATA_HOME, so any backup a burn writes lands in the
// test's own folder.
Run cli(const QStringList &arguments, const QString &dataHome = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!dataHome.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(env);
    // The two streams are read separately, so a test can tell whether a message went to standard
    // output or to standard error.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(QUORVANTA_CLI_PATH), arguments);
    process.closeWriteChannel(); // no terminal on standard input
    process.waitForFinished(120000);
    // An abnormal exit, such as a crash, gives -2, which no expected exit code (0 to 5 here) can
    // match.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The virtual ECU with its engine stopped and its memory and received bytes in a folder.
struct Ecu
{
    // Holds ecu.bin and the record of received bytes; both go away with the Ecu.
    QTemporaryDir dir;
    SimProcess sim;
    // Initialised from dir, so dir must stay declared above it: members are built in declaration
    // order.
    QString record = dir.filePath(QStringLiteral("received.txt"));

    // Each fault becomes its own "--fault" pair. For example, {"silence"} adds "--fault silence"
    // after the baud, memory and record options.
    explicit Ecu(const QStringList &faults = {}, const QString &baud = QStringLiteral("500000"))
    {
        QStringList arguments{"--baud",   baud,  "--memory", dir.filePath("ecu.bin"),
                              "--record", record};
        for (const QString &fault : faults)
            arguments << "--fault" << fault;
        QVERIFY(sim.start(arguments));
        sim.command(QStringLiteral("rpm 0"));
    }
    QString device() const { return sim.device(); }
    // The first 2048 bytes of the ECU's memory file, or an empty array if the file cannot be
    // opened.
    QByteArray memory() const
    {
        QFile file(dir.filePath(QStringLiteral("ecu.bin")));
        return file.open(QIODevice::ReadOnly) ? file.read(2048) : QByteArray();
    }
    // Every byte the ECU has received so far, in order, as the simulator recorded it.
    QList<int> received() const { return SimProcess::recordedBytes(record); }
    // Bytes after the last occurrence of code. If code was never received, lastIndexOf gives -1
    // and mid(0) returns everything.
    QList<int> after(int code) const
    {
        const QList<int> all = received();
        return all.mid(all.lastIndexOf(code) + 1);
    }
};

// Cuts from "Date Created -" up to, but not including, the next blank line, so two map files saved
// at different moments can be compared.
QString withoutDate(QString text)
{
    const qsizetype at = text.indexOf(QStringLiteral("Date Created -"));
    return text.remove(at, text.indexOf(QStringLiteral("\r\n\r\n"), at) - at);
}

// Map file text for the image, stamped with the current time.
QString mapWith(const QByteArray &image)
{
    return SafeBurn::mapFileText(QDateTime::currentDateTime(), {}, image);
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows of the slot with the
// same name.
class CliTest : public QObject
{
    Q_OBJECT
private slots:
    void readMapAsTheMapsWindowSaves();
    void burnThenVerify();
    void burnFaults_data();
    void burnFaults();
    void monitorCsvAndJsonLines();
    void diffAndLogToCsv();
    void badArguments_data();
    void badArguments();
    void signalsDuringABurn_data();
    void signalsDuringABurn();
    void oneLineForEachFailure_data();
    void oneLineForEachFailure();
    void helpNamesTheCommand();
    void linksNoGuiLibrary();
};

// The CLI's read-map and the maps window's read-and-save must produce the same file text, apart
// from the date, from the same ECU.
void CliTest::readMapAsTheMapsWindowSaves()
{
    Ecu ecu;
    const QString file = ecu.dir.filePath(QStringLiteral("cli.QVM"));
    const Run run = cli({"read-map", "--device", ecu.device(), "--baud", "500000", "-o", file});
    QVERIFY2(run.exit == 0, qPrintable(run.err));
    // Transfer mode left with 252 and "M", the session ended with "q".
    QCOMPARE(ecu.received().last(3), (QList<int>{252, 'M', 'q'}));
    QString cliText;
    QVERIFY(TextCodec::readFile(file, cliText));

    // The maps window reads the same ECU and saves.
    QtSerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    Terminal terminal(line, op, clock);
    // Points the terminal's Com 1 at the simulator's pseudo-terminal before start() opens it.
    qputenv("QUORVANTA_COM1", ecu.device().toLocal8Bit());
    terminal.start();
    terminal.session().connectLink();
    // Transfer mode is entered only after the receiver reports its screen ready.
    QVERIFY(waitUntil([&] { return terminal.session().receiver().screenReady(); }, 400000).met);
    terminal.session().enterTransferMode();
    ProgrammerModel maps(ProgrammerModel::Kind::Maps, terminal.session(), terminal.transfer(),
                         terminal.lamps(), terminal.screenCapture(), clock, op);
    // Order matters: load, then read the map, then save.
    maps.load();
    maps.run(ProgrammerCommand::ReadMap);
    const QString windowFile = ecu.dir.filePath(QStringLiteral("window.QVM"));
    // Queued before Save, because the scripted operator answers Save's file-name question from
    // fileAnswers.
    op.fileAnswers << windowFile;
    maps.run(ProgrammerCommand::Save);
    QString windowText;
    QVERIFY(TextCodec::readFile(windowFile, windowText));
    QCOMPARE(withoutDate(cliText), withoutDate(windowText));
}

void CliTest::burnThenVerify()
{
    Ecu ecu;
    QByteArray image = ecu.memory();
    QCOMPARE(image.size(), 2048);
    // XOR with 5 changes every one of the 40 bytes 300..339. All of them fall in the second
    // 256-value block (256..511), hence "40 of 2048" and "Block 2: 40 of 256".
    for (int i = 300; i < 340; ++i)
        image[i] = char(uchar(image[i]) ^ 5);
    const QString file = ecu.dir.filePath(QStringLiteral("new.QVM"));
    QVERIFY(TextCodec::writeFile(file, mapWith(image)));
    const QString data = ecu.dir.filePath(QStringLiteral("data"));
    const Run burn =
        cli({"burn", "--device", ecu.device(), "--baud", "500000", file, "--yes"}, data);
    QVERIFY2(burn.exit == 0, qPrintable(burn.err + burn.out));
    QVERIFY(burn.out.contains("This burn changes 40 of the 2048 values"));
    QVERIFY(burn.out.contains("Block 2: 40 of 256 values"));
    QVERIFY(burn.out.contains("Programming O.K."));
    QVERIFY(burn.out.contains("Backup of the E.C.U.'s map: " + data));
    QCOMPARE(ecu.memory(), image);

    const Run verify = cli({"verify", "--device", ecu.device(), "--baud", "500000", file});
    QCOMPARE(verify.exit, 0);
    // 2048 values in blocks of 256 make 8 blocks, each reported equal.
    QCOMPARE(verify.out.count("equal"), 8);
    // Index 700 is block 3 (512..767) at offset 188 = 11·16 + 12. Counted from 1, with 16 values
    // to a row, that is row 12, column 13.
    image[700] = char(uchar(image[700]) + 1);
    QVERIFY(TextCodec::writeFile(file, mapWith(image)));
    const Run differs = cli({"verify", "--device", ecu.device(), "--baud", "500000", file});
    QCOMPARE(differs.exit, 1); // differences found; 4 is the burn's verify
    QVERIFY(differs.out.contains("Block 3: 1 cells differ; row 12 column 13: file "));

    // Without --yes and without a terminal to ask, nothing is written.
    const qsizetype before = ecu.received().size();
    const Run refused = cli({"burn", "--device", ecu.device(), "--baud", "500000", file}, data);
    // Refusal exits with 2, the same code as bad arguments.
    QCOMPARE(refused.exit, 2);
    QVERIFY(refused.err.contains("give --yes"));
    QVERIFY(!ecu.received().mid(before).contains(195));
}

// Each row names simulator faults, extra burn options, the expected exit code, the last
// significant byte the ECU gets, how many bytes follow it, whether the session-ending bytes
// follow, and the text expected on standard error.
void CliTest::burnFaults_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exit");
    QTest::addColumn<int>("lastCode");
    QTest::addColumn<int>("dataAfterIt"); // bytes after it before the session's end
    QTest::addColumn<bool>("leaves");     // then 252, "M" and "q": outside a block only
    QTest::addColumn<QString>("says");    // what the E.C.U. holds now
    QTest::newRow("wrong data echo in block 2")
        << QStringList{"wrong-data-echo=2:10"} << QStringList{"--yes"} << 5 << 242 << 11 << false
        << "do not start the engine";
    QTest::newRow("no echo of 193 after block 1")
        << QStringList{"drop=193:2"} << QStringList{"--yes"} << 3 << 193 << 0 << true
        << "may be incomplete from block 1 on";
    QTest::newRow("silence: no backup") << QStringList{"silence"} << QStringList{"--yes"} << 3
                                        << 254 << 0 << true << "no whole backup";
    // With --no-backup there is no backup read, so the last byte recorded is 193 rather than 254.
    QTest::newRow("silence without a backup")
        << QStringList{"silence"} << QStringList{"--yes", "--no-backup"} << 3 << 193 << 0 << true
        << "Nothing was erased";
    // "*", 253, 254, 225, 226: the cable goes in the backup read, before anything is erased.
    QTest::newRow("cable pulled in the backup read")
        << QStringList{"hangup-after=5"} << QStringList{"--yes"} << 3 << 226 << 0 << false
        << "Nothing was erased";
    // "*", 253, the backup read (254, 225..232), the erase, block 1 whole, 242 and 20 bytes.
    QTest::newRow("cable pulled in block 2")
        << QStringList{"hangup-after=293"} << QStringList{"--yes"} << 5 << 242 << 20 << false
        << "do not start the engine";
}

void CliTest::burnFaults()
{
    QFETCH(QStringList, faults);
    QFETCH(QStringList, options);
    QFETCH(int, lastCode);
    QFETCH(int, dataAfterIt);
    QFETCH(bool, leaves);
    Ecu ecu(faults);
    QByteArray image = ecu.memory();
    // Changing one byte of block 1 is enough to make the burn write something.
    image[1] = char(uchar(image[1]) ^ 1);
    const QString file = ecu.dir.filePath(QStringLiteral("new.QVM"));
    QVERIFY(TextCodec::writeFile(file, mapWith(image)));
    const Run run =
        cli(QStringList{"burn", "--device", ecu.device(), "--baud", "500000", file} + options,
            ecu.dir.filePath(QStringLiteral("data")));
    // QTEST compares against the row's "exit" column without a separate QFETCH.
    QTEST(run.exit, "exit");
    // Gives the simulator time to record the last bytes before the record is read.
    QTest::qWait(200);
    // Nothing after the failure but the end of the session; inside a block, not even that.
    const QList<int> after = ecu.after(lastCode);
    // For example, "wrong data echo in block 2" expects exactly 11 bytes after 242. "silence: no
    // backup" expects only 252, 'M' and 'q' after 254.
    QCOMPARE(after.size(), dataAfterIt + (leaves ? 3 : 0));
    if (leaves)
        QCOMPARE(after.last(3), (QList<int>{252, 'M', 'q'}));
    QFETCH(QString, says);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
}

void CliTest::monitorCsvAndJsonLines()
{
    Ecu ecu;
    // The engine values are set first, and 100 ms allowed for them to take effect before the
    // monitor starts.
    ecu.sim.command(QStringLiteral("rpm 3320"));
    ecu.sim.command(QStringLiteral("water 95"));
    QTest::qWait(100);
    const Run csv =
        cli({"monitor", "--device", ecu.device(), "--baud", "500000", "--seconds", "1"});
    QCOMPARE(csv.exit, 0);
    const QStringList lines = csv.out.split(u'\n', Qt::SkipEmptyParts);
    // The header is time_ms, then the log columns, then five more, so each row has
    // csvColumns().size() + 6 cells.
    QCOMPARE(lines.first(), "time_ms," + LogFormat::csvColumns().join(u',') +
                                ",rpm_site,load_site,ecu_type,config_byte,load_scale");
    QVERIFY2(lines.size() > 100, qPrintable(QString::number(lines.size()))); // ~290 a second
    const QStringList cells = lines.last().split(u',');
    QCOMPARE(cells.size(), LogFormat::csvColumns().size() + 6);
    // Index 0 of a row is time_ms, so the log columns start at index 1.
    QCOMPARE(cells.at(1), QStringLiteral("3320"));
    QCOMPARE(cells.at(7), QStringLiteral("95"));
    // The last byte received being 'q' shows the monitor closed its session after the one second.
    QVERIFY(ecu.received().endsWith('q')); // the session ended cleanly

    const Run json = cli({"monitor", "--device", ecu.device(), "--baud", "500000", "--format",
                          "jsonl", "--seconds", "0.5"});
    QCOMPARE(json.exit, 0);
    const QJsonObject last =
        QJsonDocument::fromJson(json.out.split(u'\n', Qt::SkipEmptyParts).last().toUtf8()).object();
    QCOMPARE(last.value("rpm").toDouble(), 3320.0);
    QCOMPARE(last.value("water_c").toDouble(), 95.0);
    QVERIFY(last.contains("time_ms") && last.contains("rpm_site"));

    // The line goes: a message and exit 3.
    Ecu lost({"hangup-after=1"});
    const Run gone = cli({"monitor", "--device", lost.device(), "--baud", "500000"});
    QCOMPARE(gone.exit, 3);
    QVERIFY(!gone.err.isEmpty());
}

void CliTest::diffAndLogToCsv()
{
    QTemporaryDir dir;
    // All 2048 values are 20, so a file diffed against itself shows no change.
    QByteArray image(2048, char(20));
    const QString a = dir.filePath(QStringLiteral("a.QVM"));
    QVERIFY(TextCodec::writeFile(a, mapWith(image)));
    Run same = cli({"diff", a, a});
    QCOMPARE(same.exit, 0);
    QVERIFY(same.out.contains("equal"));
    // Index 256·4 + 3 = 1027 is block 5, offset 3: row 1, column 4 with 16 values to a row,
    // changing from 20 to 25.
    image[256 * 4 + 3] = char(25);
    const QString b = dir.filePath(QStringLiteral("b.QVM"));
    QVERIFY(TextCodec::writeFile(b, mapWith(image)));
    const Run differ = cli({"diff", a, b});
    QCOMPARE(differ.exit, 1);
    QVERIFY(differ.out.contains("Block 5: 1 of 256 values, largest change 5 (row 1 column 4: "
                                "20 -> 25)"));

    // A logger file of the header plus one record line with thirteen fields.
    const QString log =
        LogFormat::loggerHeader(QDateTime::currentDateTime()) +
        LogFormat::recordLine(1, {"2500", "-10 Hg", " 45%", "18\u00B0", "2.5mS", "85\u00B0c",
                                  "30\u00B0c", "13.8v", "14.7", ".", ".", "IDLE", "."});
    const QString first = dir.filePath(QStringLiteral("one.QVL"));
    const QString second = dir.filePath(QStringLiteral("two.QVL"));
    QVERIFY(TextCodec::writeFile(first, log));
    QVERIFY(TextCodec::writeFile(second, log));
    // With two logs and no -o, each is converted beside itself; two.csv is the one checked.
    QCOMPARE(cli({"log2csv", first, second}).exit, 0);
    QFile csv(dir.filePath(QStringLiteral("two.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(csv.readAll()), LogFormat::csvOf(log));
}

void CliTest::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    // With no arguments only the program's name is required; the one-line check below is skipped
    // for this row.
    QTest::newRow("no command") << QStringList{} << "quorvanta-cli";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "no command \"frobnicate\"";
    QTest::newRow("monitor without a device") << QStringList{"monitor"} << "needs --device";
    QTest::newRow("burn without a file")
        << QStringList{"burn", "--device", "/dev/null"} << "takes 1 file name";
    QTest::newRow("burn an unreadable file")
        << QStringList{"burn", "--device", "/dev/null", "/no/such.QVM"}
        << "/no/such.QVM cannot be read";
    QTest::newRow("diff of one file") << QStringList{"diff", "a.QVM"} << "takes 2 file names";
    QTest::newRow("unknown option") << QStringList{"diff", "--frob", "a", "b"} << "frob";
    QTest::newRow("monitor --seconds abc")
        << QStringList{"monitor", "--device", "/dev/null", "--seconds", "abc"} << "--seconds";
    // "inf" is rejected like "abc", so --seconds must be a finite number.
    QTest::newRow("monitor --seconds inf")
        << QStringList{"monitor", "--device", "/dev/null", "--seconds", "inf"} << "--seconds";
    QTest::newRow("monitor --baud abc")
        << QStringList{"monitor", "--device", "/dev/null", "--baud", "abc"} << "--baud";
    QTest::newRow("log2csv -o with two logs")
        << QStringList{"log2csv", "a.QVL", "b.QVL", "-o", "x.csv"} << "-o only with one";
}

void CliTest::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run run = cli(arguments);
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // After trimming, no newline left means the message is a single line.
    if (!arguments.isEmpty())
        QCOMPARE(run.err.trimmed().count(u'\n'), 0); // one line says it
}

// A signal in block 2's writes must let the burn finish (exit 0). One in the backup read must
// cancel before anything is erased (exit 2).
void CliTest::signalsDuringABurn_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("when"); // sent once the ECU has received this byte
    QTest::addColumn<int>("exit");
    QTest::addColumn<bool>("readerGone"); // standard error a pipe nobody reads any more
    QTest::newRow("SIGINT in block 2's writes") << int(SIGINT) << 242 << 0 << false;
    QTest::newRow("SIGHUP in block 2's writes") << int(SIGHUP) << 242 << 0 << false;
    QTest::newRow("SIGQUIT in block 2's writes") << int(SIGQUIT) << 242 << 0 << false;
    QTest::newRow("SIGINT in block 2's writes, | tee gone") << int(SIGINT) << 242 << 0 << true;
    QTest::newRow("SIGINT in the backup read") << int(SIGINT) << 227 << 2 << false;
    QTest::newRow("SIGHUP in the backup read") << int(SIGHUP) << 227 << 2 << false;
    QTest::newRow("SIGINT in the backup read, | tee gone") << int(SIGINT) << 227 << 2 << true;
}

void CliTest::signalsDuringABurn()
{
    QFETCH(int, signal);
    QFETCH(int, when);
    // At 19200 baud the burn runs slowly enough for the signal to land while it is under way.
    Ecu ecu({}, QStringLiteral("19200")); // slow enough to be caught in the middle
    const QByteArray before = ecu.memory();
    QByteArray image = before;
    // Every 7th byte from 0 to 2044 changes, 293 values in all, spread over all 8 blocks so the
    // burn writes every block.
    for (int i = 0; i < 2048; i += 7)
        image[i] = char(uchar(image[i]) ^ 3);
    const QString file = ecu.dir.filePath(QStringLiteral("new.QVM"));
    QVERIFY(TextCodec::writeFile(file, mapWith(image)));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), ecu.dir.filePath(QStringLiteral("data")));
    process.setProcessEnvironment(env);
    // Standard input is the null device, so the burn has no terminal to ask and relies on --yes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUORVANTA_CLI_PATH),
                  {"burn", "--device", ecu.device(), "--baud", "19200", file, "--yes"});
    // The signal is sent only once the ECU has recorded the row's byte.
    QVERIFY(waitUntil([&] { return ecu.received().contains(when); }, 2000000).met);
    QFETCH(bool, readerGone);
    if (readerGone)
        process.closeReadChannel(QProcess::StandardError);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // A normal exit shows the program handled the signal rather than being killed by it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QTEST(process.exitCode(), "exit");
    // Lets the simulator record the session's last bytes.
    QTest::qWait(100);
    // The whole new map, or the old one untouched; the session ended either way.
    QCOMPARE(ecu.received().last(3), (QList<int>{252, 'M', 'q'}));
    if (when == 242) {
        QCOMPARE(ecu.memory(), image);
        QVERIFY2(readerGone || err.contains("the burn must finish first"), qPrintable(err));
    } else {
        QCOMPARE(ecu.memory(), before);
        // 193 must be absent from the whole record of this burn.
        QVERIFY(!ecu.received().contains(193));
        QVERIFY2(readerGone || err.contains(": nothing was erased"), qPrintable(err));
    }
}

void CliTest::oneLineForEachFailure_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("says");
    QTest::newRow("no device") << QStringList{} << "read-map" << 3
                               << "/no/such/tty cannot be opened: the device is not there";
    QTest::newRow("wrong E.C.U. type")
        << QStringList{"bad-type"} << "read-map" << 3 << "is of type \"B\"";
    QTest::newRow("monitor on a wrong type")
        << QStringList{"bad-type"} << "monitor" << 3 << "is of type \"B\"";
}

void CliTest::oneLineForEachFailure()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, command);
    QFETCH(QString, says);
    Ecu ecu(faults);
    // Without faults the device is a path that does not exist; the Ecu is started but never
    // reached.
    const QString device = faults.isEmpty() ? QStringLiteral("/no/such/tty") : ecu.device();
    QStringList arguments{command, "--device", device, "--baud", "500000"};
    // read-map needs an output file, given with -o.
    if (command == u"read-map")
        arguments << "-o" << ecu.dir.filePath(QStringLiteral("x.QVM"));
    const Run run = cli(arguments);
    QTEST(run.exit, "exit");
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // The one-line message must name the device it failed on.
    QVERIFY2(run.err.contains(device), qPrintable(run.err));
    QCOMPARE(run.err.trimmed().count(u'\n'), 0);
    // Neither of these strings may appear in the CLI's error output.
    QVERIFY(!run.err.contains("Avaiable") && !run.err.contains("Com 1"));
}

void CliTest::helpNamesTheCommand()
{
    // Each command's --help exits 0 and begins with "Usage: quorvanta-cli", the command and a
    // space.
    for (const char *command : {"burn", "read-map", "verify", "monitor", "diff", "log2csv"}) {
        const Run run = cli({QLatin1String(command), "--help"});
        QCOMPARE(run.exit, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Usage: quorvanta-cli ") + command + u' '),
                 qPrintable(run.out));
    }
    const Run burn = cli({"burn", "--help"});
    // Burn's help must mention both options that skip its safeguards.
    QVERIFY(burn.out.contains("--no-backup") && burn.out.contains("--yes"));
}

void CliTest::linksNoGuiLibrary()
{
    QProcess ldd;
    // ldd lists the shared libraries the program loads. Core and SerialPort must be there; none of
    // the libraries below may be.
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(QUORVANTA_CLI_PATH)});
    QVERIFY(ldd.waitForFinished());
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY(libraries.contains("libQt6Core"));
    QVERIFY(libraries.contains("libQt6SerialPort"));
    // The library's name is the failure message.
    for (const char *gui : {"libQt6Gui", "libQt6Widgets", "libGL", "libQt6Multimedia"})
        QVERIFY2(!libraries.contains(QLatin1String(gui)), gui);
}

QTEST_MAIN(CliTest)
#include "tst_cli.moc"
