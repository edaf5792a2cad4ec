// Fuel-map suggestions from recordings of an engine with a known fuel need: the gates, the
// delay, the median, pooling, the report; the target table; finding the fuel block the ECU
// sent. (The targets and setups, and the gates and limits in detail, are in the files beside.)
#include "recording/RecordingFormat.h"
#include "SuggestionFixture.h"
#include "SuggestionsTest.h"
#include "tuning/FuelBlockFinder.h"
#include "tuning/TargetAfrTable.h"

#include <QtTest>

using namespace SuggestionFixture;

namespace {

// The map block text of a "z" screen for a block, each value times `step` as NN.NN digits.
QString sentBlock(const QByteArray &block, double step)
{
    QString text;
    for (int i = 0; i < block.size(); ++i) {
        const int v = uchar(block.at(i));
        text += (v ? u' ' : u'=') +
                QStringLiteral("%1").arg(std::lround(v * step * 100), 4, 10, QLatin1Char('0'));
    }
    return text;
}

} // namespace

void SuggestionsTest::recordings_data()
{
    QTest::addColumn<QList<Stretch>>("stretches");
    QTest::addColumn<double>("lagMs");
    QTest::addColumn<double>("noise");
    const int a = cellOf(4, 6), b = cellOf(8, 11), c = cellOf(2, 3), d = cellOf(12, 14);
    const QList<Stretch> plain = {{Stretch::Good, a},
                                  {Stretch::Good, b},
                                  {Stretch::Good, c},
                                  {Stretch::Good, d},
                                  {Stretch::Good, a}};
    QTest::newRow("clean") << plain << 0.0 << 0.0;
    QTest::newRow("noise") << plain << 100.0 << 0.15;
    QTest::newRow("delay") << plain << 250.0 << 0.0;
    // Half a visit long: a sample taken one delay too early or too late, or at its own time,
    // reads the neighbour's ratio and the median moves.
    QTest::newRow("a delay half a visit long") << QList<Stretch>{{Stretch::Good, a, 30},
                                                                 {Stretch::Good, b, 30},
                                                                 {Stretch::Good, c, 30},
                                                                 {Stretch::Good, d, 30},
                                                                 {Stretch::Good, a, 60}}
                                               << 750.0 << 0.0;
    QTest::newRow("fuel-cut stretches") << QList<Stretch>{{Stretch::Good, a},
                                                          {Stretch::FuelCut, cellOf(9, 2)},
                                                          {Stretch::Good, b},
                                                          {Stretch::FuelCut, cellOf(9, 2), 20},
                                                          {Stretch::Good, c}}
                                        << 100.0 << 0.1;
    QTest::newRow("cold start") << QList<Stretch>{{Stretch::Cold, cellOf(1, 1), 400},
                                                  {Stretch::Good, a},
                                                  {Stretch::Good, b}}
                                << 100.0 << 0.1;
    QTest::newRow("a cell with 19 samples")
        << QList<Stretch>{{Stretch::Good, a}, {Stretch::Good, cellOf(7, 7), 19}, {Stretch::Good, b}}
        << 100.0 << 0.0;
}

void SuggestionsTest::recordings()
{
    QFETCH(QList<Stretch>, stretches);
    QFETCH(double, lagMs);
    QFETCH(double, noise);
    SuggestionOptions options;
    options.delayMs = lagMs;
    const SuggestionReport report = suggest(recording(stretches, lagMs, noise), options);

    // What each cell should show: the records of each kind it had.
    std::array<std::array<int, 3>, sites * sites> records{};
    for (const Stretch &s : stretches)
        records[size_t(s.cell)][s.kind] += s.records;
    for (int cell = 0; cell < sites * sites; ++cell) {
        const SuggestionReport::Cell &got = report.cells[size_t(cell)];
        const auto &had = records[size_t(cell)];
        const QByteArray where = "cell " + QByteArray::number(cell) + ": " + got.reason.toUtf8();
        if (had[Stretch::Good] >= options.minSamples + 10) {
            QVERIFY2(got.newValue, where);
            QVERIFY2(std::abs(*got.newValue - need(cell)) <= 0.01 * need(cell), where);
            QVERIFY2(std::abs(got.medianAfr - 14.7 * need(cell) / got.oldValue) < 0.15, where);
        } else {
            QVERIFY2(!got.newValue, where);
        }
        if (had[Stretch::Good] == 19)
            QCOMPARE(got.reason, QStringLiteral("too few samples (19 of 20)"));
        if (had[Stretch::Good] == 0 && had[Stretch::Cold] == 0 && had[Stretch::FuelCut] == 0)
            QCOMPARE(got.reason, QStringLiteral("no samples"));
        if (had[Stretch::Cold]) {
            // The samples attributed to a stretch are as many as its records (the last
            // stretch's last ones have their moment after the end).
            QCOMPARE(got.gated[SuggestionReport::Cold], had[Stretch::Cold]);
            QVERIFY2(got.reason.startsWith(QStringLiteral("all ")) &&
                         got.reason.contains(QStringLiteral("cold engine")),
                     where);
        }
        if (had[Stretch::FuelCut]) {
            QCOMPARE(got.gated[SuggestionReport::FuelCut], had[Stretch::FuelCut]);
            QVERIFY2(got.reason.contains(QStringLiteral("fuel cut")), where);
        }
    }
    int cold = 0, cut = 0;
    for (const Stretch &s : stretches) {
        cold += s.kind == Stretch::Cold ? s.records : 0;
        cut += s.kind == Stretch::FuelCut ? s.records : 0;
    }
    QCOMPARE(report.withoutCell, qsizetype(std::lround(lagMs / stepMs)));
    QCOMPARE(report.gated[SuggestionReport::Cold], cold);
    // A cut's first samples still show the ratio of the cell before, with the injector off.
    QVERIFY(report.gated[SuggestionReport::FuelCut] >= cut);
    QVERIFY(report.gated[SuggestionReport::FuelCut] <= cut + 2 * report.withoutCell);
    QCOMPARE(report.gated[SuggestionReport::AfrOutOfRange], 0);
}

void SuggestionsTest::pooledRecordingsAndLimits()
{
    // Two short visits of a cell in two recordings are enough together, not alone.
    const int cell = cellOf(5, 5);
    const QByteArray first = recording({{Stretch::Good, cell, 15}}, 0, 0);
    const QByteArray second =
        recording({{Stretch::Good, cellOf(0, 0), 10}, {Stretch::Good, cell, 15}}, 0, 0);
    SuggestionOptions options;
    options.delayMs = 0;
    options.steadyWindowMs = 50; // one step: only a recording's first record is not steady
    const RecordingData a = RecordingReader::readBytes(first, QStringLiteral("a.csv"));
    const RecordingData b = RecordingReader::readBytes(second, QStringLiteral("b.csv"));
    const TargetAfrTable target = TargetAfrTable::uniform(14.7);
    QVERIFY(!FuelSuggestions::compute({&a}, mapBlock(), target, options).cells[cell].newValue);
    const SuggestionReport pooled = FuelSuggestions::compute({&a, &b}, mapBlock(), target, options);
    QCOMPARE(pooled.records, 40);
    QCOMPARE(pooled.cells[cell].samples, 29);
    QCOMPARE(pooled.cells[cell].newValue, int(std::lround(need(cell))));

    // A target far from what the engine ran at: the change is held to the limit a pass.
    const SuggestionReport rich =
        FuelSuggestions::compute({&a, &b}, mapBlock(), TargetAfrTable::uniform(11.0), options);
    const SuggestionReport::Cell &held = rich.cells[cell];
    QVERIFY(held.limited);
    QCOMPARE(*held.newValue, int(std::floor(held.oldValue * 1.15)));
    QVERIFY(held.reason.startsWith(QStringLiteral("limited to 15 % a pass")));
    options.maxChangePct = 50;
    const SuggestionReport free =
        FuelSuggestions::compute({&a, &b}, mapBlock(), TargetAfrTable::uniform(11.0), options);
    QCOMPARE(*free.cells[cell].newValue, int(std::lround(14.7 * need(cell) / 11.0)));
    QVERIFY(!free.cells[cell].limited);

    // The suggested block changes the suggested cells only.
    const QByteArray suggested = pooled.suggestedBlock(mapBlock());
    for (int i = 0; i < sites * sites; ++i)
        if (i != cell)
            QCOMPARE(suggested.at(i), mapBlock().at(i));
    QCOMPARE(uchar(suggested.at(cell)), *pooled.cells[cell].newValue);

    // Ratios beyond the sensor's rich end say nothing; values near 255 stay within it.
    QByteArray block = mapBlock();
    block[cell] = char(250);
    const SuggestionReport high =
        FuelSuggestions::compute({&a, &b}, block, TargetAfrTable::uniform(8.0), options);
    QCOMPARE(*high.cells[cell].newValue, 255);
    QVERIFY2(high.cells[cell].reason.startsWith(QStringLiteral("limited to 255 (wanted ")),
             qPrintable(high.cells[cell].reason));
    options.maxChangePct = 100;
    const SuggestionReport ceiling =
        FuelSuggestions::compute({&a, &b}, block, TargetAfrTable::uniform(11.0), options);
    QCOMPARE(*ceiling.cells[cell].newValue, 255);
    QVERIFY(ceiling.cells[cell].reason.startsWith(QStringLiteral("limited to 255 (wanted ")));
}

void SuggestionsTest::injectorCutsShorterThanTheDelay()
{
    // A limiter on an open throttle: the injectors are off two records in five, and the sensor
    // reads those cuts lean (short of its lean end) one delay later, when they are on again.
    // Only the sample's own record and the record it belongs to show the cut together.
    const int cell = cellOf(6, 9);
    const double ratio = 14.7, lean = 18.5;
    const auto cutAt = [](int record) { return record >= 12 && (record - 12) % 5 < 2; };
    QByteArray csv = RecordingFormat::headerRow().toUtf8() + "\r\n";
    for (int i = 0; i < 252; ++i)
        csv += QByteArray::number(i * 50) + ",3000,-8,Hg,30,20," + (cutAt(i) ? "0" : "3.2") +
               ",85,30,13.8," + QByteArray::number(cutAt(i - 2) ? lean : ratio, 'f', 2) +
               ",,\"\",\"\"," + QByteArray::number(cell / sites + 1) + ',' +
               QByteArray::number(cell % sites + 1) + ",\"A\",0,\r\n";
    SuggestionOptions options;
    const SuggestionReport report = suggest(csv, options);
    const SuggestionReport::Cell &got = report.cells[size_t(cell)];
    QVERIFY2(std::abs(got.medianAfr - ratio) < 0.01, qPrintable(QString::number(got.medianAfr)));
    QCOMPARE(got.newValue, int(uchar(mapBlock().at(cell))));
    // The cut's own records and the records one delay after them: four in each five.
    QCOMPARE(got.gated[SuggestionReport::FuelCut], 4 * (252 - 12) / 5);
}

void SuggestionsTest::recordingsThatCannotBeUsed()
{
    const RecordingData noCells = RecordingReader::readBytes(
        "time_ms,rpm,afr\r\n0,1000,14.7\r\n50,1000,14.7\r\n", QStringLiteral("nocells.csv"));
    const RecordingData noAfr = RecordingReader::readBytes(
        "time_ms,rpm,rpm_site,load_site\r\n0,1000,2,3\r\n50,1000,2,3\r\n",
        QStringLiteral("noafr.csv"));
    const RecordingData empty = RecordingReader::readBytes(
        RecordingFormat::headerRow().toUtf8() + "\r\n", QStringLiteral("empty.csv"));
    QVERIFY(empty.error.isEmpty());
    // A good recording given twice (a glob that names it again, a second pick) would count
    // each of its samples twice.
    const RecordingData good = RecordingReader::readBytes(
        recording({{Stretch::Good, cellOf(3, 3)}}, 0, 0), QStringLiteral("good.csv"));
    const SuggestionReport report = FuelSuggestions::compute(
        {&noCells, &noAfr, &empty, &good, &good}, mapBlock(), std::nullopt);
    QCOMPARE(report.problems.size(), 4);
    QVERIFY(report.problems[0].startsWith(QStringLiteral("nocells.csv has no running cell")));
    QVERIFY(report.problems[1].startsWith(QStringLiteral("noafr.csv has no air/fuel ratio")));
    QCOMPARE(report.problems[2], QStringLiteral("empty.csv has no rows: nothing was recorded"));
    QCOMPARE(report.problems[3],
             QStringLiteral("good.csv is given twice: a recording counts once"));
    QCOMPARE(report.suggestions(), 0);

    // A recording cut down to fewer columns (a spreadsheet, another tool): without the water, a
    // cold engine's rich samples would take fuel out of the warm map; without RPM or throttle,
    // every transient would pass as steady. Left blank, the water is not known warm either.
    const QByteArray rich = recording({{Stretch::Good, cellOf(3, 3), 80}}, 0, 0);
    SuggestionOptions options;
    options.delayMs = 0;
    QCOMPARE(suggest(rich, options).suggestions(), 1);
    for (const QByteArray column : {"water_c", "rpm", "tps_pct"}) {
        const SuggestionReport without = suggest(withColumn(rich, column, false), options);
        QCOMPARE(without.problems,
                 QStringList{QStringLiteral("test.csv has no %1: the warm and steady gates "
                                            "cannot hold back a cold or changing engine's "
                                            "samples")
                                 .arg(QLatin1String(column))});
        QCOMPARE(without.suggestions(), 0);
    }
    const SuggestionReport blank = suggest(withColumn(rich, "water_c", true), options);
    QVERIFY(blank.problems.isEmpty());
    QCOMPARE(blank.cells[size_t(cellOf(3, 3))].gated[SuggestionReport::Cold], 80);
    QCOMPARE(blank.suggestions(), 0);
}

void SuggestionsTest::reportCsv()
{
    const SuggestionReport report = suggest(recording({{Stretch::Good, cellOf(3, 4)},
                                                       {Stretch::Good, cellOf(3, 5), 19},
                                                       {Stretch::Good, cellOf(3, 6)}},
                                                      100, 0),
                                            {});
    const QStringList lines = report.csv().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 256);
    QCOMPARE(lines[0],
             QStringLiteral("row,column,samples,seconds,median_afr,target,old,new,reason"));
    const int cell = cellOf(3, 4);
    const QStringList fields = lines[1 + cell].split(u',');
    QCOMPARE(fields.size(), 9);
    QCOMPARE(fields[0], QStringLiteral("4"));
    QCOMPARE(fields[1], QStringLiteral("5"));
    QCOMPARE(fields[2].toInt(), report.cells[cell].samples);
    QCOMPARE(fields[5], QStringLiteral("14.7"));
    QCOMPARE(fields[6].toInt(), uchar(mapBlock().at(cell)));
    QCOMPARE(fields[7].toInt(), int(std::lround(need(cell))));
    QCOMPARE(lines[1 + cellOf(3, 5)].section(u',', 8),
             QStringLiteral("\"too few samples (19 of 20)\""));
    QCOMPARE(lines[1 + cellOf(0, 0)].section(u',', 7), QStringLiteral(",\"no samples\""));
}

void SuggestionsTest::targetTable()
{
    const TargetAfrTable standard = TargetAfrTable::standard();
    QCOMPARE(TargetAfrTable::parse(standard.text()), standard);
    QCOMPARE(TargetAfrTable::parse(QStringLiteral(" 13.5\n")), TargetAfrTable::uniform(13.5));
    QString tabbed;
    for (int row = 0; row < sites; ++row)
        tabbed += QStringList(sites, QString::number(12 + row * 0.1)).join(u'\t') + u'\n';
    QCOMPARE(TargetAfrTable::parse(tabbed)->at(3, 9), 12.3);

    const QString twelve = TargetAfrTable::uniform(12).text();
    const struct
    {
        QString text, error;
    } bad[] = {
        {QStringLiteral("abc"), QStringLiteral("\"abc\" is not an air/fuel ratio from 8 to 22")},
        {QStringLiteral("30"), QStringLiteral("\"30\" is not an air/fuel ratio from 8 to 22")},
        {QStringLiteral("14.7\n14.7"),
         QStringLiteral("2 lines instead of one ratio or 16 lines of 16 ratios")},
        {QString(twelve).remove(0, 3), QStringLiteral("line 1: 15 ratios instead of 16")},
        {QString(twelve).replace(QStringLiteral(",12\r"), QStringLiteral(",1.2\r")),
         QStringLiteral("line 1, ratio 16: \"1.2\" is not an air/fuel ratio from 8 to 22")},
    };
    for (const auto &b : bad) {
        QString error;
        QVERIFY(!TargetAfrTable::parse(b.text, &error));
        QCOMPARE(error, b.error);
    }
}

void SuggestionsTest::fuelBlockFinder()
{
    MapText::Blocks blocks;
    for (int n = 0; n < MapText::blocks; ++n) {
        blocks[n] = QByteArray(256, char(0));
        for (int i = 0; i < 256; ++i)
            blocks[n][i] = char((i * (n + 3) + n * 17) % 251);
    }
    // The ECU shows block 3 at 0.05 a step; cleared cells read "=0000".
    QCOMPARE(FuelBlockFinder::find(blocks, sentBlock(blocks[2], 0.05)), 3);
    QCOMPARE(FuelBlockFinder::find(blocks, sentBlock(blocks[5], 0.0391)), 6);
    QCOMPARE(FuelBlockFinder::find(blocks, sentBlock(blocks[5], 0.05) + QChar(3)), 6);
    // One cell off by a step, a short block, nothing sent: no block.
    QString off = sentBlock(blocks[2], 0.05);
    off.replace(5 * 40 + 1, 4,
                QStringLiteral("%1").arg(uchar(blocks[2][40]) * 5 + 5, 4, 10, QLatin1Char('0')));
    QCOMPARE(FuelBlockFinder::find(blocks, off), 0);
    QCOMPARE(FuelBlockFinder::find(blocks, sentBlock(blocks[2], 0.05).left(1275)), 0);
    QCOMPARE(FuelBlockFinder::find(blocks, QString()), 0);
    // A block of zeros matches nothing.
    QVERIFY(!FuelBlockFinder::matches(QByteArray(256, char(0)),
                                      sentBlock(QByteArray(256, char(0)), 0.05)));
}

QTEST_GUILESS_MAIN(SuggestionsTest)
