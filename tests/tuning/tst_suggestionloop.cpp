// The whole loop with the virtual ECU: its map read, an engine cycle recorded, suggestions
// made against the standard targets of its own load sites and applied, the map burned, three
// times (its leanest boost cell is a third lean of its 11.5 and moves 15 % a pass); every cell
// with enough evidence then runs within 3 % of its target ratio, and no cell without evidence
// has changed.
#include "maps/MapDocument.h"
#include "recording/RecordingReader.h"
#include "support/EngineLoop.h"
#include "tuning/FuelSuggestions.h"
#include "tuning/TargetAfrTable.h"

#include <QtTest>

#include <set>

class SuggestionLoopTest : public QObject
{
    Q_OBJECT
private slots:
    void passesConverge();
};

void SuggestionLoopTest::passesConverge()
{
    EngineLoop loop;
    TargetAfrTable target;
    const std::optional<MapDocument> original = MapDocument::parse(loop.readMap());
    QVERIFY(original);
    std::set<int> evidence; // cells that had a suggestion in some pass
    for (int pass = 1; pass <= 3; ++pass) {
        const std::optional<MapDocument> read = MapDocument::parse(loop.readMap());
        QVERIFY(read);
        const RecordingData data =
            RecordingReader::readBytes(loop.record(), QStringLiteral("pass.csv"));
        QCOMPARE(data.skippedLines, 0);
        const SuggestionReport report =
            FuelSuggestions::compute({&data}, read->block(1), std::nullopt);
        QVERIFY(report.problems.isEmpty());
        // The recording says which E.C.U. made it: the targets follow its load sites.
        QVERIFY(report.setup);
        QCOMPARE(report.loadLabels, report.setup->loadLabels());
        for (int cell = 0; cell < 256; ++cell)
            target.set(cell / 16, cell % 16, report.cells[size_t(cell)].target);
        QVERIFY2(report.suggestions() >= 3, qPrintable(report.gateSummary()));
        // The cycle's overrun and its closed-throttle fall are gated, not suggested from.
        QVERIFY(report.gated[SuggestionReport::NotSteady] > 0);
        QVERIFY(report.gated[SuggestionReport::FuelCut] > 0);
        for (int cell = 0; cell < 256; ++cell)
            if (report.cells[size_t(cell)].newValue)
                evidence.insert(cell);
        MapDocument tuned = *read;
        tuned.setBlock(1, report.suggestedBlock(read->block(1)));
        QVERIFY(loop.burn(tuned.blocksOf()));
        QCOMPARE(MapDocument::parse(loop.readMap())->blocksOf(), tuned.blocksOf());
    }
    const std::optional<MapDocument> final = MapDocument::parse(loop.readMap());
    for (int cell = 0; cell < 256; ++cell) {
        const int row = cell / 16, column = cell % 16;
        if (evidence.count(cell)) {
            const double afr = loop.afrAt(row, column);
            QVERIFY2(std::abs(afr - target.at(row, column)) <= 0.03 * target.at(row, column),
                     qPrintable(QStringLiteral("cell %1, %2: %3 against %4")
                                    .arg(row + 1)
                                    .arg(column + 1)
                                    .arg(afr)
                                    .arg(target.at(row, column))));
        } else {
            QCOMPARE(final->value(1, cell), original->value(1, cell));
        }
    }
    for (int block = 2; block <= 8; ++block)
        QCOMPARE(final->block(block), original->block(block));
}

QTEST_GUILESS_MAIN(SuggestionLoopTest)
#include "tst_suggestionloop.moc"
