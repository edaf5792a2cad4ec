// The map workshop's edits on the core: which blocks are read bad (one notion for the document,
// the gate, the maps window and the workshop), which cells the tuner has given anew, a request
// judged into one change with the words the status line says, the change made and taken back
// (values and given cells), requests that change nothing or are refused, and a comparison's
// counts on the blocks' tabs.
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/TextCodec.h"
#include "link/LinkLamps.h"
#include "link/MemorySerialLine.h"
#include "maps/MapClipboard.h"
#include "maps/WorkshopEdits.h"
#include "transfer/MapFiles.h"
#include "transfer/SafeBurn.h"
#include "transfer/TransferContext.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using Selection = MapOperations::Selection;

// Builds a map image of eight 256-byte blocks in which each byte is (index × 7) mod 251, so
// neighbouring cells differ and no value reaches 251. For example, byte 3 is 21 and byte 40 is 280
// mod 251 = 29.
QByteArray image()
{
    QByteArray values(8 * 256, '\0');
    for (int i = 0; i < values.size(); ++i)
        values[i] = char((i * 7) % 251);
    return values;
}

// Wraps values in the map file text that SafeBurn writes. The time and identity lines are fixed,
// so equal values always give equal text.
QString mapText(const QByteArray &values)
{
    return SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)),
                                 {"Quorvanta ECU A ", "Setup 01 ", "Prog 001", "QV-0001-SIM-0042"},
                                 values);
}

// What the maps window's "&Open File MAP" makes of a map file.
MapFiles::Opened openedInWindow(const QString &text)
{
    // The temporary folder is deleted only when the function returns, which is after openTextMap
    // has read the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.QVM"));
    TextCodec::writeFile(path, text);
    MemorySerialLine line;
    TransferState state;
    // A whole transfer context is built around an in-memory serial line and a manual clock, so the
    // maps window's file reader runs without hardware. Which file it opens rests only on the
    // operator's scripted file answer.
    ControlPanel window{ProgrammerControls::names()};
    LinkLamps lamps;
    TransferLog log(window, TransferLog::Dialect::Maps, lamps);
    EcuProtocol protocol(line, state, &log);
    ManualClock clock;
    ScriptedOperator op;
    op.fileAnswers << path;
    TransferContext c{protocol, log, state, window, clock, op, ProgrammerControls::mapsWindow};
    return MapFiles::openTextMap(c, dir.path());
}

// Opens a workshop on a good map of the given values. It dereferences the parse result of
// SafeBurn's own text.
WorkshopEdits opened(const QByteArray &values = image())
{
    WorkshopEdits edits;
    edits.open(*MapDocument::parse(mapText(values)));
    return edits;
}

} // namespace

// QtTest runs each slot that has a _data partner once for every row that partner adds.
class WorkshopEditsTest : public QObject
{
    Q_OBJECT
private slots:
    void oneNotionOfABadBlock_data();
    void oneNotionOfABadBlock();
    void givenCellsAreTheTunersOrAWholeSources_data();
    void givenCellsAreTheTunersOrAWholeSources();
    void aSetIsMadeAndTakenBack();
    void requestsThatChangeNothingOrAreRefused();
    void aComparisonCountsOnTheTabs();
};

// Each row pairs a map text with the block numbers, counted from 1, that should read bad. The
// helper's map is keyed by zero-based block index, which is why key 2 is expected back as block 3.
void WorkshopEditsTest::oneNotionOfABadBlock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("bad");
    const auto read = [](const QMap<int, int> &bad) {
        return SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)), {}, image(),
                                     bad);
    };
    const QString good = read({});
    const QString bad3 = read({{2, 7}});
    // Points just past "END~3\r\n", which is seven characters long, so the inserted line follows
    // block 3's end marker directly.
    const qsizetype end3 = bad3.indexOf(QStringLiteral("END~3\r\n")) + 7;
    // Finds the first line ending after the line "END~3\r\n" and steps past it. The mark inserted
    // there then stands on a line of its own, after the line that follows block 3's end.
    const qsizetype sum3 = good.indexOf(QStringLiteral("\r\n"), good.indexOf("END~3") + 7) + 2;
    QTest::newRow("a good read") << good << QList<int>{};
    QTest::newRow("a read with a bad checksum") << bad3 << QList<int>{3};
    QTest::newRow("two blocks read bad") << read({{2, -1}, {5, 9}}) << QList<int>{3, 6};
    QTest::newRow("a line typed before the sum")
        << QString(bad3).insert(end3, QStringLiteral("checked\r\n")) << QList<int>{3};
    QTest::newRow("the mark on a line of its own")
        << QString(good).insert(sum3, QStringLiteral("<CheckSum BAD !!!!!>\r\n")) << QList<int>{3};
    // Overwrites the 50 characters from the "CheckSum File=" that follows block 3 with the bad
    // mark. Block 3 then carries the mark but no sum line.
    QTest::newRow("the mark without a sum line")
        << QString(good).replace(good.indexOf("CheckSum File=", good.indexOf("END~3")), 50,
                                 QStringLiteral("<CheckSum BAD !!!!!>"))
        << QList<int>{3};
    // A mark in the notes, before any block, counts against no block.
    QTest::newRow("the mark in the notes")
        << QStringLiteral("NOTES: no <CheckSum BAD here\r\n\r\n") + good << QList<int>{};
    // A mark after every block counts against the last one, block 8.
    QTest::newRow("the mark after the last block")
        << good + QStringLiteral("<CheckSum BAD !!!!!>\r\n") << QList<int>{8};
}

void WorkshopEditsTest::oneNotionOfABadBlock()
{
    // The document, the gate, the maps window's file reader and the workshop all say the same,
    // and a block given anew loses every mark of the bad read.
    QFETCH(QString, text);
    QFETCH(QList<int>, bad);
    // Every row's text is expected to read, so the optional always holds the list.
    QCOMPARE(MapDocument::readBadBlocks(text), std::optional(bad));
    QString refusal;
    // A text is burnable exactly when no block reads bad. When it is refused, the refusal names
    // the first bad block.
    QCOMPARE(bool(SafeBurn::burnable(text, &refusal)), bad.isEmpty());
    if (!bad.isEmpty())
        QVERIFY2(refusal.startsWith(QStringLiteral("block %1 was read").arg(bad.first())),
                 qPrintable(refusal));
    // The maps window gets the same text through a file and reports BadChecksum whenever any block
    // reads bad.
    QCOMPARE(openedInWindow(text),
             bad.isEmpty() ? MapFiles::Opened::Ok : MapFiles::Opened::BadChecksum);
    WorkshopEdits edits;
    edits.open(*MapDocument::parse(text));
    // tabTexts is zero-based while blocks count from 1, so tab n − 1 belongs to block n.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(edits.tabTexts().value(n - 1).contains(u"BAD"), bad.contains(n));
    // Setting each bad block to its own values with an all-true 256-bit mask marks every cell as
    // given anew, and that should clear the bad read.
    MapDocument document = *edits.document();
    for (const int n : bad)
        document.setBlock(n, document.block(n), QBitArray(256, true));
    const QString whole = document.text();
    QCOMPARE(MapDocument::readBadBlocks(whole), std::optional(QList<int>{}));
    // parseAll is zero-based, so at(2) is block 3. Its values must survive the rewrite unchanged.
    QCOMPARE(MapText::parseAll(whole)->at(2), document.block(3));
    // The rows that reach this check have no mark in their notes, so every bad mark must be gone
    // from the rewritten text.
    if (!bad.isEmpty())
        QCOMPARE(whole.count(QStringLiteral("<CheckSum BAD")), text.count("NOTES: no <CheckSum"));
}

// Each script is a list of steps separated by semicolons. The words after a step's name are
// numbers, read by the test's n(i).
void WorkshopEditsTest::givenCellsAreTheTunersOrAWholeSources_data()
{
    QTest::addColumn<QString>("script"); // edits of block 3, read bad (see the test)
    QTest::addColumn<int>("toGive");     // its cells still to give anew (of block 2 for "into")
    QTest::newRow("nothing") << "" << 256;
    QTest::newRow("its copy pasted into a whole block") << "copy 3 0 0 1 1; into" << 4;
    QTest::newRow("its copy pasted into a whole block, then typed over")
        << "copy 3 0 0 1 1; into; type2 0 0 7; type2 0 1 7; type2 1 0 7; type2 1 1 7" << 0;
    // Block 1 read whole, so its values pasted into block 2 leave nothing to give.
    QTest::newRow("a whole block's copy pasted into another") << "copy 1 0 0 1 1; into" << 0;
    QTest::newRow("every cell set") << "set 0 0 15 15 100" << 0;
    QTest::newRow("its own values from a spreadsheet") << "sheet 0 0 15 15; paste" << 0;
    // A spreadsheet's text carries no origin, so every pasted cell counts as given, changed or
    // not. "Its own values" leaves 0 to give, and four bumped cells leave 256 − 4 = 252.
    QTest::newRow("other values from a spreadsheet") << "sheet 0 0 1 1; bump; paste" << 252;
    // A copy carrying block 3's own bad origin gives nothing back, except the cells that are then
    // changed: one typed or bumped cell leaves 255.
    QTest::newRow("its own copy pasted back") << "copy 3 0 0 15 15; paste" << 256;
    QTest::newRow("its own copy, one cell typed after")
        << "copy 3 0 0 15 15; paste; type 0 0 9" << 255;
    QTest::newRow("its copy through a spreadsheet, one value changed there")
        << "copy 3 0 0 15 15; bump; paste" << 255;
    // The copy still carries its bad origin after another map is opened, so pasting it gives no
    // cell.
    QTest::newRow("another map's bad block") << "copy 3 0 0 15 15; other; paste" << 256;
    QTest::newRow("a whole block's copy") << "copy 2 0 0 15 15; paste" << 0;
    // The copy's origin goes with it on the clipboard: a workshop opened since knows it too.
    QTest::newRow("its copy in a workshop opened since") << "copy 3 0 0 15 15; anew; paste" << 256;
    QTest::newRow("a whole block's copy in a workshop opened since")
        << "copy 2 0 0 15 15; anew; paste" << 0;
    QTest::newRow("a spreadsheet's values in a workshop opened since")
        << "copy 3 0 0 15 15; sheet 0 0 15 15; anew; paste" << 0;
    // An origin cut short by three bytes counts as no origin, so the paste gives every cell, as a
    // spreadsheet's would.
    QTest::newRow("an origin that is none") << "copy 3 0 0 15 15; anew; garbled; paste" << 0;
    // Cells that an operation works out from other values need giving again. Adding over 2×2
    // leaves 4, and suggestions across a row of four leave 4.
    QTest::newRow("given, then added to") << "set 0 0 15 15 100; add 0 0 1 1 5" << 4;
    QTest::newRow("given, then interpolated")
        << "set 0 0 15 15 100; type 0 3 130; interp 0 0 0 3" << 2;
    QTest::newRow("given, then smoothed") << "set 0 0 15 15 100; type 5 5 200; smooth 5 5 5 6" << 2;
    QTest::newRow("given, then suggestions") << "set 0 0 15 15 100; suggest 0 0 0 3" << 4;
    QTest::newRow("given, worked out, undone") << "set 0 0 15 15 100; add 0 0 0 0 1; undo" << 0;
}

void WorkshopEditsTest::givenCellsAreTheTunersOrAWholeSources()
{
    QFETCH(QString, script);
    QFETCH(int, toGive);
    // Shifts every image value by offset, mod 251, and marks block 3 (index 2) as read bad. Offset
    // 0 is the map under test and 50 is another map.
    const auto badMap = [](int offset) {
        QByteArray values = image();
        for (char &v : values)
            v = char((uchar(v) + offset) % 251);
        return SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, values,
                                     {{2, 7}});
    };
    WorkshopEdits edits;
    edits.open(*MapDocument::parse(badMap(0)));
    QString clip;
    QByteArray origin; // what the clipboard carries beside the text
    QList<WorkshopEdits::Change> made;
    for (const QString &step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList w = step.split(u' ', Qt::SkipEmptyParts);
        const auto n = [&w](int i) { return w.value(i).toInt(); };
        // A step's words 1 to 4 form the region. Word 5 is the value for set, add, smooth and
        // interpolate.
        const Selection region{n(1), n(2), n(3), n(4)};
        std::optional<WorkshopEdits::Change> change;
        // "type" writes to block 3 and "type2" to block 2. The cell index is row × 16 + column, so
        // "type 0 3 130" writes cell 3.
        if (w[0] == u"set" || w[0] == u"add" || w[0] == u"smooth" || w[0] == u"interp")
            change = edits
                         .operate(3, region,
                                  w[0] == u"set"      ? WorkshopEdits::Operation::Set
                                  : w[0] == u"add"    ? WorkshopEdits::Operation::Add
                                  : w[0] == u"smooth" ? WorkshopEdits::Operation::Smooth
                                                      : WorkshopEdits::Operation::InterpolateAcross,
                                  n(5))
                         .change;
        else if (w[0] == u"type" || w[0] == u"type2")
            change = edits.typed(w[0] == u"type" ? 3 : 2, n(1) * 16 + n(2), w[3], false).change;
        else if (w[0] == u"into")
            change = edits.paste(2, Selection::cell(0, 0), clip).change;
        else if (w[0] == u"copy") {
            // The origin is kept beside the text, as the clipboard carries it.
            clip = edits.copy(n(1), {n(2), n(3), n(4), n(5)});
            origin = edits.copiedOrigin();
        } else if (w[0] == u"sheet") {
            clip = MapClipboard::copy(edits.document()->block(3), region);
            // A spreadsheet's text comes without an origin.
            origin.clear();
        } else if (w[0] == u"anew") {
            // Replaces the workshop outright. Only clip and origin, which stand for the clipboard,
            // outlive it.
            edits = WorkshopEdits();
            edits.open(*MapDocument::parse(badMap(0)));
        } else if (w[0] == u"garbled")
            origin.chop(3);
        else if (w[0] == u"bump") // one value changed in the spreadsheet
            clip.replace(0, clip.indexOf(u'\t'),
                         QString::number((clip.left(clip.indexOf(u'\t')).toInt() + 1) % 256));
        else if (w[0] == u"other")
            edits.open(*MapDocument::parse(badMap(50)));
        else if (w[0] == u"paste")
            change = edits.paste(3, Selection::cell(0, 0), clip, origin).change;
        else if (w[0] == u"suggest") {
            // Raises the region's top-row cells by 9, wrapping within a byte, then takes them as a
            // suggestion for block 3.
            QByteArray values = edits.document()->block(3);
            for (int c = region.left; c <= region.right; ++c)
                values[region.top * 16 + c] = char(uchar(values.at(region.top * 16 + c)) + 9);
            change = edits.take(3, region, values, false, QStringLiteral("Applied")).change;
        } else if (w[0] == u"undo")
            edits.takeBack(made.takeLast());
        // Each change is kept in the order made, so "undo" takes back the last one.
        if (change) {
            edits.make(*change);
            made << *change;
        }
    }
    const MapDocument &document = *edits.document();
    // After "into", the pasted cells belong to block 2, which then reads bad only while cells
    // remain to give.
    if (script.contains(u"into")) {
        // Block 2 was whole: the bad read's values pasted into it are to give there.
        QCOMPARE(document.cellsToGive(2), toGive);
        QCOMPARE(MapDocument::readBadBlocks(document.text()),
                 toGive > 0 ? (QList<int>{2, 3}) : QList<int>{3});
        return;
    }
    // Block 3 reads bad exactly while any cell remains to give.
    QCOMPARE(document.cellsToGive(3), toGive);
    QCOMPARE(document.blockReadBad(3), toGive > 0);
    // The text says so, and says nothing else: read again it is the same.
    const QString text = document.text();
    QCOMPARE(MapDocument::readBadBlocks(text), toGive > 0 ? QList<int>{3} : QList<int>{});
    // A map is burnable only when no cell is left to give.
    QCOMPARE(bool(SafeBurn::burnable(text)), toGive == 0);
    // Tab 2 is block 3, and it states how many cells remain to give.
    QCOMPARE(edits.tabTexts().value(2).contains(QStringLiteral("BAD: %1 to give").arg(toGive)),
             toGive > 0);
}

void WorkshopEditsTest::aSetIsMadeAndTakenBack()
{
    WorkshopEdits edits = opened();
    const QByteArray before = edits.document()->block(2);
    // Sets the 2×2 region at rows and columns 1 to 2, zero-based, in block 2.
    const WorkshopEdits::Outcome set =
        edits.operate(2, Selection{1, 1, 2, 2}, WorkshopEdits::Operation::Set, 200);
    QVERIFY(set.change);
    QCOMPARE(set.said, QStringLiteral("Set 4 cells to 200."));
    QVERIFY(!set.problem && !set.refused);
    QCOMPARE(set.change->given.count(true), 4);

    const QList<int> changed = edits.make(*set.change);
    // Changed cells are listed as row × 16 + column: (1,1) is 17, (1,2) is 18, (2,1) is 33 and
    // (2,2) is 34.
    QCOMPARE(changed, (QList<int>{17, 18, 33, 34}));
    QCOMPARE(edits.document()->value(2, 17), 200);
    QCOMPARE(edits.document()->givenCells(2).count(true), 4);

    // Taking the change back returns the same cells and restores both the values and the given
    // marks.
    QCOMPARE(edits.takeBack(*set.change), changed);
    QCOMPARE(edits.document()->block(2), before);
    QCOMPARE(edits.document()->givenCells(2).count(true), 0);

    // Cell 35 is zero-based row 2, column 3, which is said as row 3, column 4. The spaces around
    // the typed value are trimmed.
    const WorkshopEdits::Outcome typed = edits.typed(2, 35, QStringLiteral(" 9 "), false);
    QVERIFY(typed.change);
    QCOMPARE(typed.said, QStringLiteral("Row 3, column 4 set to 9."));
}

void WorkshopEditsTest::requestsThatChangeNothingOrAreRefused()
{
    QByteArray values = image();
    // Block 1's first cell is 255, so adding 5 is held within 0..255 and changes nothing. The
    // outcome is a problem, not a refusal.
    values[0] = char(255);
    WorkshopEdits edits = opened(values);

    const WorkshopEdits::Outcome add =
        edits.operate(1, Selection::cell(0, 0), WorkshopEdits::Operation::Add, 5);
    QVERIFY(!add.change);
    QVERIFY(add.problem && !add.refused);
    QCOMPARE(add.said, QStringLiteral("Added 5 to 1 cell: nothing changed, 1 cell kept within "
                                      "0..255."));

    // Text that is not a number is refused outright.
    const WorkshopEdits::Outcome typed = edits.typed(1, 0, QStringLiteral("x"), true);
    QVERIFY(!typed.change);
    QVERIFY(typed.refused);
    QVERIFY(typed.said.startsWith(QStringLiteral("\"x\" typed in row 1, column 1")));

    // With no comparison open, taking from the other map changes nothing. It is reported as a
    // problem, not a refusal.
    const WorkshopEdits::Outcome take =
        edits.operate(1, Selection::whole(), WorkshopEdits::Operation::TakeOther, 0);
    QVERIFY(!take.change);
    QVERIFY(take.problem && !take.refused);

    // Pasted from the block's last cell, a row of two values does not fit and is refused.
    const WorkshopEdits::Outcome paste =
        edits.paste(1, Selection::cell(15, 15), QStringLiteral("1\t2"));
    QVERIFY(!paste.change);
    QVERIFY(paste.refused);
    QVERIFY(paste.said.endsWith(QStringLiteral(" Nothing was changed.")));
}

void WorkshopEditsTest::aComparisonCountsOnTheTabs()
{
    WorkshopEdits edits = opened();
    QCOMPARE(edits.tabTexts().value(0), QStringLiteral("Block 1"));
    // Text that does not parse as a map is refused, and no other map is kept.
    QVERIFY(edits.compareWith(QStringLiteral("no map"), QStringLiteral("x.QVM")).refused);
    QVERIFY(!edits.other());

    QByteArray other = image();
    // Three cells differ: byte 3 of block 1, and bytes 7 and 8 of block 5, which starts at 256 ×
    // 4.
    other[3] = char(uchar(other[3]) + 1);
    other[256 * 4 + 7] = char(uchar(other[256 * 4 + 7]) + 1);
    other[256 * 4 + 8] = char(uchar(other[256 * 4 + 8]) + 1);
    const WorkshopEdits::Outcome compared =
        edits.compareWith(mapText(other), QStringLiteral("other.QVM"));
    QVERIFY(!compared.refused);
    // Tabs show each block's count of differing cells, and blocks with none keep their plain name.
    QCOMPARE(compared.said, QStringLiteral("Compared with other.QVM: 3 cells differ (block 1: 1, "
                                           "block 5: 2) (shown in red, this map minus the "
                                           "other)."));
    const QStringList tabs = edits.tabTexts();
    QCOMPARE(tabs.value(0), QStringLiteral("Block 1 (1)"));
    QCOMPARE(tabs.value(1), QStringLiteral("Block 2"));
    QCOMPARE(tabs.value(4), QStringLiteral("Block 5 (2)"));

    // Taking all of block 5 from the other map removes its differences, so its tab drops the
    // count.
    const WorkshopEdits::Outcome took =
        edits.operate(5, Selection::whole(), WorkshopEdits::Operation::TakeOther, 0);
    QVERIFY(took.change);
    QCOMPARE(took.said, QStringLiteral("Took 256 cells from other.QVM."));
    edits.make(*took.change);
    QCOMPARE(edits.tabTexts().value(4), QStringLiteral("Block 5"));

    // Opening a map discards the comparison made against the previous one.
    edits.open(*MapDocument::parse(mapText(image())));
    QVERIFY(!edits.other()); // the comparison went with the map replaced
}

// QTEST_GUILESS_MAIN runs the test class under a QCoreApplication.
QTEST_GUILESS_MAIN(WorkshopEditsTest)
#include "tst_workshopedits.moc"
