// quorvanta-cli suggest as a shell runs it: the map written with the suggestions in the chosen
// block and every other byte as it was, the report's columns on standard output, and bad input
// refused with the reason.
#include "common/TextCodec.h"
#include "maps/MapDocument.h"
#include "support/SyntheticRecording.h"
#include "transfer/MapText.h"
#include "transfer/SafeBurn.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using SyntheticRecording::Stretch;

// The outcome of one run: its exit code, or -2 when it did not exit normally, and all it wrote to
// each stream.
struct Run
{
    int exit = -1;
    QString out, err;
};

// Runs the built tool with "suggest" put before the arguments and waits up to two minutes. It
// returns the exit code and both streams, decoded from the local 8-bit encoding.
Run cli(const QStringList &arguments)
{
    QProcess process;
    // Separate channels keep the report on standard output apart from the messages on standard
    // error, which the tests check on their own.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(QUORVANTA_CLI_PATH), QStringList{"suggest"} + arguments);
    // Closing the tool's input lets it see end of input at once, should it read standard input.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // A crash gives -2, a code no check below expects, so it fails every comparison of exit codes.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// A map whose block 2 is the fuel map: 100 + the cell's number / 4.
QString mapText()
{
    // Every byte of the image is set. Bytes 256 to 511 hold 100 + (i % 256) / 4, so cell 0x35 = 53
    // gives 100 + 13 = 113. The rest hold a repeating pattern, so a stray change outside block 2
    // shows.
    QByteArray image(MapText::blocks * MapText::blockSize, 0);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i / 256 == 1 ? 100 + i % 256 / 4 : (i * 7) % 256);
    // The fixed time stamp makes each call give the same text, so the same text can be built again
    // below as the expected input.
    return SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)), {}, image);
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened and every byte went out.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class SuggestCliTest : public QObject
{
    Q_OBJECT
private slots:
    void writesTheSuggestedMapAndReport();
    void badInput_data();
    void badInput();

private:
    QTemporaryDir m_dir;
    // Files live in one temporary folder owned by the test object, so those written in
    // badInput_data are still there when badInput runs each row.
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
};

void SuggestCliTest::writesTheSuggestedMapAndReport()
{
    QVERIFY(write(path("in.QVM"), TextCodec::encode(mapText())));
    // Two cells, each 10 % lean, in two recordings; one cell cold.
    const auto afr = [](int) { return 14.7 * 1.1; };
    // afr ignores its argument and gives 16.17, 10 % above the 14.7 target; cell 0x35 appears in
    // two good stretches of this recording.
    QVERIFY(write(
        path("a.csv"),
        SyntheticRecording::csv(
            {{Stretch::Good, 0x35}, {Stretch::Cold, 0x36}, {Stretch::Good, 0x35}}, 100, 0.1, afr)));
    QVERIFY(
        write(path("b.csv"), SyntheticRecording::csv({{Stretch::Good, 0x47}, {Stretch::Good, 0x48}},
                                                     100, 0.1, afr, 50, 7)));
    // The suggestions go into block 2 against one target ratio of 14.7 for every cell.
    const Run run = cli({path("in.QVM"), path("a.csv"), path("b.csv"), "-o", path("out.QVM"),
                         "--block", "2", "--target", "14.7"});
    QVERIFY2(run.exit == 0, qPrintable(run.err));

    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // One header and one row for each of the 256 cells, whether or not the cell got a suggestion.
    QCOMPARE(lines.size(), 257);
    QCOMPARE(lines.first(),
             QStringLiteral("row,column,samples,seconds,median_afr,target,old,new,reason"));
    const QStringList cell = lines[1 + 0x35].split(u',');
    QCOMPARE(cell.size(), 9);
    QCOMPARE(cell.mid(0, 2), (QStringList{"4", "6"}));
    QVERIFY(cell[2].toInt() > 100);
    QCOMPARE(cell[5], QStringLiteral("14.7"));
    const int old = 100 + 0x35 / 4;
    QCOMPARE(cell[6].toInt(), old);
    // 113 × 1.1 = 124.3, so the new value is 124.
    QCOMPARE(cell[7].toInt(), int(std::lround(old * 1.1)));
    // Cell 0x36 only saw a cold stretch, so it keeps its value, and the quoted reason names the
    // gate.
    QVERIFY(lines[1 + 0x36].endsWith(QStringLiteral(",\"all 80 samples gated: 80 cold engine\"")));
    QVERIFY(run.err.contains(QStringLiteral("suggestions in block 2")));
    // The targets by load site, as the E.C.U. that made the recordings names the sites.
    QVERIFY2(run.err.contains(QStringLiteral("Target AFR (as given) by load site: 28 Hg: 14.7, ")),
             qPrintable(run.err));
    // Without --target or --block, the tool takes the standard targets for the setup the recording
    // names.
    const Run standard = cli({path("in.QVM"), path("a.csv"), "-o", path("standard.QVM")});
    QVERIFY2(standard.exit == 0, qPrintable(standard.err));
    QVERIFY2(standard.err.contains(QStringLiteral("Target AFR (standard for E.C.U. A, MAP sensor "
                                                  "0, RPM range 0) by load site: 28 Hg: 14.7, ")) &&
                 standard.err.contains(QStringLiteral(", 13psi: 11.7.")),
             qPrintable(standard.err));
    // Neither the given target nor the standard one draws a caution here; the boost run below is
    // the one that must.
    QVERIFY(!run.err.contains(QStringLiteral("Caution")) &&
            !standard.err.contains(QStringLiteral("Caution")));
    // One ratio for every cell, leaner than the standard at a boost site with a suggestion: the
    // map is written as asked, and the boost site named.
    QVERIFY(
        write(path("boost.csv"), SyntheticRecording::csv({{Stretch::Good, 0x87}}, 0, 0, afr, 50, 42,
                                                         SyntheticRecording::Setup{"B", 2})));
    const Run lean = cli({path("in.QVM"), path("boost.csv"), "-o", path("lean.QVM"), "--block", "2",
                          "--target", "14.7"});
    // A caution does not stop the tool: it exits 0 and writes lean.QVM.
    QCOMPARE(lean.exit, 0);
    QVERIFY2(lean.err.contains(QStringLiteral("Caution: the target is leaner than the standard "
                                              "under boost at 9psi (8) (14.7 where the standard "
                                              "is 12.1)")),
             qPrintable(lean.err));

    // Block 2 as the workshop writes it (values and checksum line); everything else as it was.
    const QString in = mapText();
    QString out;
    QVERIFY(TextCodec::readFile(path("out.QVM"), out));
    // The expected file is the input parsed, with its three sampled cells scaled by 1.1 and
    // rounded and the document's own text made from that; cell 0x36 is left as it was.
    std::optional<MapDocument> expected = MapDocument::parse(in);
    QVERIFY(expected);
    QByteArray block = expected->block(2);
    for (const int i : {0x35, 0x47, 0x48})
        block[i] = char(std::lround(uchar(block.at(i)) * 1.1));
    expected->setBlock(2, block);
    // The output is compared whole against the document's rendering, then below against the raw
    // input outside block 2.
    QCOMPARE(out, expected->text());
    const qsizetype from = in.indexOf(MapText::startMarker(2));
    const qsizetype to = in.indexOf(MapText::startMarker(3));
    // Everything before block 2's start marker, and everything from block 3's marker on, must be
    // the input byte for byte.
    QCOMPARE(out.left(from), in.left(from));
    QCOMPARE(out.mid(out.indexOf(MapText::startMarker(3))), in.mid(to));
}

void SuggestCliTest::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    // The files all rows share are written here, into the test's folder, once before any row runs.
    QVERIFY(write(path("map.QVM"), TextCodec::encode(mapText())));
    QVERIFY(write(path("run.csv"),
                  SyntheticRecording::csv({{Stretch::Good, 5}}, 0, 0, [](int) { return 14.7; })));
    // A log with no cell column, so no running cell can be found in it.
    QVERIFY(write(path("log.csv"), "time_ms,rpm,afr\r\n0,900,14.7\r\n"));
    // A single line where a target table needs more, refused with its line count.
    QVERIFY(write(path("target.txt"), "14.7,abc\r\n"));
    QVERIFY(write(path("notamap.QVM"), "hello\r\n"));
    SyntheticRecording::Setup typeB{"B", 2};
    QVERIFY(write(path("typeB.csv"),
                  SyntheticRecording::csv(
                      {{Stretch::Good, 5}}, 0, 0, [](int) { return 13.0; }, 50, 42, typeB)));
    // Every row names never.QVM as its output, and badInput checks that no row created it.
    const QString map = path("map.QVM"), run = path("run.csv"), out = path("never.QVM");
    QTest::newRow("no recording") << QStringList{map, "-o", out}
                                  << "a map file and at least one recording";
    QTest::newRow("no output") << QStringList{map, run} << "needs -o OUT.QVM";
    QTest::newRow("block 9") << QStringList{map, run, "-o", out, "--block", "9"}
                             << "--block \"9\" is not a block number from 1 to 8";
    QTest::newRow("block 1.5") << QStringList{map, run, "-o", out, "--block", "1.5"}
                               << "--block \"1.5\" is not a block number from 1 to 8";
    QTest::newRow("min-samples 2.5") << QStringList{map, run, "-o", out, "--min-samples", "2.5"}
                                     << "--min-samples \"2.5\" is not a number of samples";
    QTest::newRow("target not a ratio") << QStringList{map, run, "-o", out, "--target", "rich"}
                                        << "--target \"rich\" is not an air/fuel ratio";
    QTest::newRow("two targets")
        << QStringList{map, run, "-o", out, "--target", "13", "--target-file", path("target.txt")}
        << "not both";
    QTest::newRow("bad target file")
        << QStringList{map, run, "-o", out, "--target-file", path("target.txt")}
        << "target.txt is not a target table: 1 line instead of";
    QTest::newRow("negative delay")
        << QStringList{map, run, "-o", out, "--delay-ms", "-5"} << "--delay-ms \"-5\"";
    QTest::newRow("a steady window too short")
        << QStringList{map, run, "-o", out, "--steady-ms", "10"}
        << "--steady-ms \"10\" is not a time in ms from 50 to 10000";
    QTest::newRow("the sensor's ends the wrong way round")
        << QStringList{map, run, "-o", out, "--rich-end", "18", "--lean-end", "16"}
        << "the sensor's rich end (18) must lie below its lean end (16)";
    // The same file reached through "..", so the tool has to find the repeat by the file and not
    // by the text of its path.
    QTest::newRow("the same recording twice")
        << QStringList{map, run, path("../") + QFileInfo(run).dir().dirName() + "/run.csv", "-o",
                       out}
        << "run.csv is given twice: a recording counts once";
    // typeB.csv is recorded on setup B with MAP sensor 2 and run.csv on A with sensor 0, and
    // recordings from two setups are not mixed.
    QTest::newRow("recordings of two E.C.U. types")
        << QStringList{map, run, path("typeB.csv"), "-o", out}
        << "run.csv and typeB.csv were recorded on different setups (E.C.U. A against B; MAP "
           "sensor 0 against 2)";
    QTest::newRow("no map") << QStringList{path("missing.QVM"), run, "-o", out}
                            << "missing.QVM cannot be read";
    QTest::newRow("not a map") << QStringList{path("notamap.QVM"), run, "-o", out}
                               << "notamap.QVM is not a map";
    QTest::newRow("no recording file")
        << QStringList{map, path("missing.csv"), "-o", out} << "missing.csv cannot be read";
    QTest::newRow("a recording without cells")
        << QStringList{map, path("log.csv"), "-o", out} << "log.csv has no running cell";
}

void SuggestCliTest::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run run = cli(arguments);
    // Refused input exits with 2.
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // Nothing goes to standard output, so no half-written report is left behind.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(path("never.QVM")));
}

// A core application without a GUI suffices, since the tool runs in its own process.
QTEST_GUILESS_MAIN(SuggestCliTest)
#include "tst_suggestcli.moc"
