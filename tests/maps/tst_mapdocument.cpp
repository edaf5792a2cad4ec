// The map document and the region operations on the core: texts written back byte for byte,
// edits that touch only their fields and checksum lines, the reasons a text does not open,
// a table of operations with their expected grids and clamp counts, amounts that are refused,
// and pastes that fit or do not.
#include "maps/MapClipboard.h"
#include "maps/MapDocument.h"
#include "maps/MapOperations.h"
#include "transfer/SafeBurn.h"

#include <QtTest>

namespace {

// Builds one 256-byte block whose value at index i is (block * 31 + i) % 256, so each block starts
// at a different value and wraps past 255; block 3, for example, holds 110 at index 17 and 92 at
// index 255.
QByteArray ramp(int block)
{
    QByteArray values(256, '\0');
    for (int i = 0; i < 256; ++i)
        values[i] = char((block * 31 + i) % 256);
    return values;
}

// A map as the maps window reads it and saves it.
QString readMap()
{
    // Eight ramps back to back make the 2048-byte image, with block n at offset (n - 1) * 256.
    QByteArray image;
    for (int n = 1; n <= 8; ++n)
        image += ramp(n);
    // A fixed date and fixed header strings keep the text the same on every run; the last header
    // string is the one the round trip later finds in the description.
    return SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)),
                                 {"Quorvanta ECU A ", "Setup 01 ", "Prog 001", "QV-0001-SIM-0042"},
                                 image);
}

// A 16 x 16 block from a function of row and column.
QByteArray blockOf(const std::function<int(int, int)> &f)
{
    // Cells are laid out row-major at r * 16 + c, and char() truncates, so a function result above
    // 255 would wrap; the tables below only read cells where their values stay within 0..255.
    QByteArray b(256, '\0');
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            b[r * 16 + c] = char(f(r, c));
    return b;
}

} // namespace

// Each slot with a _data partner runs once per row added there, fetching the row's columns by
// name.
class MapDocumentTest : public QObject
{
    Q_OBJECT
private slots:
    void roundTripsByteForByte_data();
    void roundTripsByteForByte();
    void anEditTouchesOnlyItsFieldsAndChecksumLine();
    void anEditedBadBlockStaysBadUntilWhole();
    void aChecksumLineAfterBlanksIsFound_data();
    void aChecksumLineAfterBlanksIsFound();
    void textsThatDoNotOpen_data();
    void textsThatDoNotOpen();
    void operations_data();
    void operations();
    void amountsThatAreNotFiniteAreRefused();
    void pastes_data();
    void pastes();
};

void MapDocumentTest::roundTripsByteForByte_data()
{
    QTest::addColumn<QString>("text");
    const QString read = readMap();
    QTest::newRow("a map read") << read;
    // Text before the map and a trailing line break must come back unchanged, so the document
    // keeps what lies outside the blocks.
    QTest::newRow("saved with notes")
        << QStringLiteral("NOTES: new injectors\r\n\r\n") + read + QStringLiteral("\r\n");
    QString edited = read;
    // "<CheckSum GOOD>" is 15 characters; the first one found is swapped for the 14-character edit
    // mark, as a saved edited file would carry.
    edited.replace(edited.indexOf(QStringLiteral("<CheckSum GOOD>")), 15,
                   QStringLiteral("<Block EDITED>"));
    QTest::newRow("with an edited block") << edited;
    QString loose = read;
    // All CRLFs become LF, then the first field written as 031 (block 1 starts at 31) is widened
    // to a padded form without leading zeros; both must still be written back exactly as read.
    loose.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    loose.replace(loose.indexOf(QStringLiteral("\t031\t")), 5, QStringLiteral("\t 31 \t"));
    QTest::newRow("line feeds, a short value") << loose;
}

void MapDocumentTest::roundTripsByteForByte()
{
    QFETCH(QString, text);
    QString error;
    const std::optional<MapDocument> document = MapDocument::parse(text, &error);
    QVERIFY2(document, qPrintable(error));
    // An unedited document's text is the input itself, whatever its line breaks, padding or notes.
    QCOMPARE(document->text(), text);
    QVERIFY(!document->modified());
    QVERIFY(document->description().contains(QStringLiteral("QV-0001-SIM-0042")));
    // The document's blocks must equal what the burn's own parser reads from the same text.
    QCOMPARE(document->blocksOf(), *MapText::parseAll(text)); // the burn reads the same
}

void MapDocumentTest::anEditTouchesOnlyItsFieldsAndChecksumLine()
{
    const QString text = readMap();
    MapDocument document = *MapDocument::parse(text);
    // Block 3, cell 17 is 110 in the ramp; the second edit hits the block's last cell, which ends
    // its last row.
    const int old = document.value(3, 17);
    document.setValue(3, 17, 7);
    document.setValue(3, 255, 200);
    QVERIFY(document.modified());
    QVERIFY(document.blockEdited(3));
    QVERIFY(!document.blockEdited(2));
    const QString edited = document.text();
    // The values keep their three-digit width (007, 200), so the only change in length is the tag:
    // 15 characters out, 14 in, one shorter.
    QCOMPARE(edited.size(), text.size() - QStringLiteral("<CheckSum GOOD>").size() +
                                QStringLiteral("<Block EDITED>").size());

    // Line by line: the two value lines and block 3's checksum line differ, nothing else.
    const QStringList before = text.split(QStringLiteral("\r\n"));
    // Splitting on CRLF gives the same line count before and after, so lines can be compared by
    // index.
    const QStringList after = edited.split(QStringLiteral("\r\n"));
    QCOMPARE(after.size(), before.size());
    QStringList changed;
    for (int i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed << after[i];
    // Changed lines come in text order: the row holding cell 17, the block's last row, then block
    // 3's checksum line.
    QCOMPARE(changed.size(), 3);
    QVERIFY(changed[0].contains(QStringLiteral("\t007\t")));
    QVERIFY(changed[1].endsWith(QStringLiteral("\t200\t")));
    // The file checksum is the byte sum of the edited block modulo 256, written with three digits
    // and leading zeros.
    int sum = 0;
    for (const char v : document.block(3))
        sum += uchar(v);
    // 13 is the length of "CheckSum ECU="; the search starts at block 3's end marker so the ECU's
    // sum read is block 3's, which the edit must leave untouched.
    const qsizetype ecuAt =
        text.indexOf(QStringLiteral("CheckSum ECU="), text.indexOf("END~3")) + 13;
    QCOMPARE(changed[2], QStringLiteral("CheckSum File=%1\tCheckSum ECU=%2\t<Block EDITED>")
                             .arg(sum % 256, 3, 10, QLatin1Char('0'))
                             .arg(text.mid(ecuAt, 3)));
    // The burn's parser and the old reader take the edited text.
    QCOMPARE((*MapText::parseAll(edited))[2], document.block(3));
    QVERIFY(!edited.contains(QStringLiteral("<CheckSum BAD")));
    // Back to the old value: the text is the original again.
    document.setValue(3, 17, old);
    document.setValue(3, 255, uchar(ramp(3).at(255)));
    QCOMPARE(document.text(), text);
}

void MapDocumentTest::anEditedBadBlockStaysBadUntilWhole()
{
    QByteArray image;
    for (int n = 1; n <= 8; ++n)
        image += ramp(n);
    // The extra argument makes the text mark block 3 as read bad, as the checks that follow show;
    // the header list is left empty.
    const QString bad = SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)), {},
                                              image, {{2, 7}});
    std::optional<MapDocument> document = MapDocument::parse(bad);
    QVERIFY(document);
    QVERIFY(document->blockReadBad(3));
    QVERIFY(!document->blockReadBad(2));
    QVERIFY(!SafeBurn::burnable(bad));

    // One cell set: the other 255 values still came from the bad read, and the file says so.
    document->setValue(3, 0, 200);
    QVERIFY(document->blockReadBad(3));
    const QString edited = document->text();
    QVERIFY(edited.contains("\t<CheckSum BAD !!!!!>\t<Block EDITED>"));
    QVERIFY(MapDocument::parse(edited)->blockReadBad(3));
    QString refusal;
    QVERIFY(!SafeBurn::burnable(edited, &refusal));
    QVERIFY2(refusal.startsWith("block 3 was read with a bad checksum"), qPrintable(refusal));

    // Every value worked out from the bad ones (one added to each): still bad.
    QByteArray fresh = document->block(3);
    for (int i = 0; i < 256; ++i)
        fresh[i] = char(uchar(ramp(3).at(i)) ^ 0x40);
    // Each value plus one, capped at 255, is still worked out from the bad read, so setBlock with
    // no mask leaves the block bad.
    QByteArray added = document->block(3);
    for (char &value : added)
        value = char(qMin(255, uchar(value) + 1));
    document->setBlock(3, added);
    QVERIFY(document->blockReadBad(3));
    QVERIFY(!SafeBurn::burnable(document->text()));

    // Every value given anew: whole again, and burnable.
    document->setBlock(3, fresh, QBitArray(256, true));
    QVERIFY(!document->blockReadBad(3));
    QVERIFY(document->text().contains("\t<Block EDITED>"));
    QVERIFY(!document->text().contains("BAD"));
    QVERIFY(SafeBurn::burnable(document->text()));

    // Values of the bad read pasted into a block whose checksum line was taken out by hand:
    // the text gains one that says BAD.
    const qsizetype line = bad.indexOf(QStringLiteral("CheckSum File="), bad.indexOf("END~2"));
    QString noLine = bad;
    noLine.remove(line, noLine.indexOf(u'\n', line) + 1 - line);
    document = MapDocument::parse(noLine);
    QVERIFY(document && !document->blockReadBad(2));
    // The all-false first mask gives no cell anew, while the all-true second mask marks every
    // value as coming from a bad read; block 2 therefore gains a BAD line, and block 3 stays bad
    // from the original.
    document->setBlock(2, document->block(3), QBitArray(256), QBitArray(256, true));
    QCOMPARE(MapDocument::readBadBlocks(document->text()), (QList<int>{2, 3}));
}

void MapDocumentTest::aChecksumLineAfterBlanksIsFound_data()
{
    QTest::addColumn<QString>("text");
    const QString read = readMap();
    // 5 is the length of "END~3", so the blanks go between the end marker and the checksum line
    // that follows it.
    const qsizetype end = read.indexOf(QStringLiteral("END~3")) + 5;
    QTest::newRow("a blank after the end marker") << QString(read).insert(end, QStringLiteral(" "));
    QTest::newRow("an empty line before it") << QString(read).insert(end, QStringLiteral("\r\n"));
    QTest::newRow("blanks and line feeds")
        << QString(read).insert(end, QStringLiteral(" \t\n\n  "));
}

void MapDocumentTest::aChecksumLineAfterBlanksIsFound()
{
    QFETCH(QString, text);
    MapDocument document = *MapDocument::parse(text);
    QCOMPARE(document.text(), text);
    // Flipping the lowest bit always changes the value, whatever it was, so the checksum line must
    // be rewritten.
    document.setValue(3, 0, uchar(document.value(3, 0)) ^ 1);
    const QString edited = document.text();
    // Block 3's line carries its new sum and the edit mark; no other line changed.
    const qsizetype end = edited.indexOf(QStringLiteral("END~3"));
    // The slice from block 3's end marker up to block 4's start holds only block 3's checksum line
    // and the blanks inserted before it.
    const QString after = edited.mid(end, edited.indexOf(QStringLiteral("START~4")) - end);
    QVERIFY2(after.contains(QStringLiteral("<Block EDITED>")), qPrintable(after));
    QVERIFY(!after.contains(QStringLiteral("<CheckSum GOOD>")));
    // Eight blocks, one edited, leaves seven GOOD tags.
    QCOMPARE(edited.count(QStringLiteral("<CheckSum GOOD>")), 7);
    int sum = 0;
    for (const char v : document.block(3))
        sum += uchar(v);
    QVERIFY(
        after.contains(QStringLiteral("CheckSum File=%1\t").arg(sum % 256, 3, 10, QChar(u'0'))));
    QCOMPARE((*MapText::parseAll(edited))[2], document.block(3));
}

void MapDocumentTest::textsThatDoNotOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    const QString read = readMap();
    QString bad = read;
    const qsizetype at = bad.indexOf(QStringLiteral("START~3"));
    // The first tab found at least 200 characters past START~3 falls inside block 3's values; the
    // three characters after it become a field that is not a number.
    bad.replace(bad.indexOf(QStringLiteral("\t"), at + 200) + 1, 3, QStringLiteral("2x5"));
    // The expected line number is one more than the count of line feeds before the bad field, so
    // lines count from 1.
    const int line =
        int(QStringView(bad).left(bad.indexOf(QStringLiteral("2x5"))).count(u'\n')) + 1;
    QTest::newRow("not a number") << bad << QStringLiteral("Block 3, line %1: value ").arg(line);
    QString noEnd = read;
    // Renaming block 6's end marker leaves that block without an end, and the error names block 6.
    noEnd.replace(QStringLiteral("END~6"), QStringLiteral("END~X"));
    QTest::newRow("no end marker") << noEnd << QStringLiteral("Block 6, line ");
    // A text with no START~1 fails at block 1 before any value is read.
    QTest::newRow("no blocks") << QStringLiteral("0,FF,1A,")
                               << QStringLiteral("Block 1: no START~1");
}

void MapDocumentTest::textsThatDoNotOpen()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!MapDocument::parse(text, &why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
}

void MapDocumentTest::operations_data()
{
    using namespace MapOperations;
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("operation");
    // Selection bounds are inclusive row and column indexes: {1, 2, 1, 2} is the single cell at
    // index 1 * 16 + 2 = 18.
    QTest::addColumn<QList<int>>("selection"); // top, left, bottom, right
    QTest::addColumn<double>("amount");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("clamped");
    const QByteArray tens = blockOf([](int, int) { return 10; });
    const QByteArray high = blockOf([](int, int) { return 250; });
    const auto withCells = [](QByteArray b, std::initializer_list<std::pair<int, int>> cells) {
        for (const auto &[i, v] : cells)
            b[i] = char(v);
        return b;
    };
    // The enum's order has to match the case numbers in the switch of the operations test.
    enum { Set, Add, Scale, Horizontal, Vertical, Both, Smooth };
    QTest::newRow("set one cell") << tens << int(Set) << QList<int>{1, 2, 1, 2} << 99.0
                                  << withCells(tens, {{18, 99}}) << 0;
    QTest::newRow("add to a rectangle, clamped")
        << high << int(Add) << QList<int>{0, 0, 1, 1} << 10.0
        << withCells(high, {{0, 255}, {1, 255}, {16, 255}, {17, 255}}) << 4;
    QTest::newRow("subtract below zero")
        << tens << int(Add) << QList<int>{0, 0, 0, 0} << -11.0 << withCells(tens, {{0, 0}}) << 1;
    QTest::newRow("scale the whole block by 105 %")
        << tens << int(Scale) << QList<int>{0, 0, 15, 15} << 105.0
        << blockOf([](int, int) { return 11; }) << 0; // 10.5 rounds away from zero
    // Row 0 runs from 0 at column 0 to 40 at column 4, and column 0 from 0 at row 0 to 40 at row
    // 4, so the cells between step by 10.
    const QByteArray ends = withCells(tens, {{0, 0}, {4, 40}, {64, 40}, {68, 80}});
    QTest::newRow("interpolate a row") << ends << int(Horizontal) << QList<int>{0, 0, 0, 4} << 0.0
                                       << withCells(ends, {{1, 10}, {2, 20}, {3, 30}}) << 0;
    QTest::newRow("interpolate a column") << ends << int(Vertical) << QList<int>{0, 0, 4, 0} << 0.0
                                          << withCells(ends, {{16, 10}, {32, 20}, {48, 30}}) << 0;
    // Both ways fills the inside from the four edges and leaves the edges as they are.
    const QByteArray plane = blockOf([](int r, int c) { return 30 * (r + c); });
    const auto ring = [&](const QByteArray &edges) {
        QByteArray b = tens;
        for (int r = 0; r <= 3; ++r)
            for (int c = 0; c <= 3; ++c)
                if (r == 0 || r == 3 || c == 0 || c == 3)
                    b[r * 16 + c] = edges.at(r * 16 + c);
        return b;
    };
    QTest::newRow("both ways: edges on a plane")
        << ring(plane) << int(Both) << QList<int>{0, 0, 3, 3} << 0.0
        << withCells(ring(plane), {{17, 60}, {18, 90}, {33, 90}, {34, 120}}) << 0;
    // A ridge between the top and bottom edges (0, 90, 90, 0), the sides all 0: the inside
    // follows the ridge, where the corners alone would give 0.
    const QByteArray ridge =
        withCells(blockOf([](int, int) { return 0; }), {{1, 90}, {2, 90}, {49, 90}, {50, 90}});
    QTest::newRow("both ways: a ridge")
        << ridge << int(Both) << QList<int>{0, 0, 3, 3} << 0.0
        << withCells(ridge, {{17, 90}, {18, 90}, {33, 90}, {34, 90}}) << 0;
    // With a single row or column selected, Both acts as Horizontal or Vertical and gives the same
    // results as those rows.
    QTest::newRow("both ways on one row is across")
        << ends << int(Both) << QList<int>{0, 0, 0, 4} << 0.0
        << withCells(ends, {{1, 10}, {2, 20}, {3, 30}}) << 0;
    QTest::newRow("both ways on one column is down")
        << ends << int(Both) << QList<int>{0, 0, 4, 0} << 0.0
        << withCells(ends, {{16, 10}, {32, 20}, {48, 30}}) << 0;
    // Huge amounts are clamped before rounding, and counted.
    QTest::newRow("add 1e20") << tens << int(Add) << QList<int>{0, 0, 0, 1} << 1e20
                              << withCells(tens, {{0, 255}, {1, 255}}) << 2;
    QTest::newRow("add -1e20") << tens << int(Add) << QList<int>{0, 0, 0, 0} << -1e20
                               << withCells(tens, {{0, 0}}) << 1;
    QTest::newRow("scale 1e300 %") << tens << int(Scale) << QList<int>{0, 0, 0, 0} << 1e300
                                   << withCells(tens, {{0, 255}}) << 1;
    // 12.5 rounds away from zero to 13, as 10.5 does to 11.
    QTest::newRow("set 12.5") << tens << int(Set) << QList<int>{0, 0, 0, 0} << 12.5
                              << withCells(tens, {{0, 13}}) << 0;
    // The spike of 90 surrounded by 10s becomes 50, halfway between it and its neighbours.
    const QByteArray spike = withCells(tens, {{17, 90}});
    QTest::newRow("smooth a spike") << spike << int(Smooth) << QList<int>{1, 1, 1, 1} << 0.0
                                    << withCells(tens, {{17, 50}}) << 0;
}

void MapDocumentTest::operations()
{
    using namespace MapOperations;
    QFETCH(QByteArray, before);
    QFETCH(int, operation);
    QFETCH(QList<int>, selection);
    QFETCH(double, amount);
    // The four list entries are taken in the order top, left, bottom, right.
    const Selection s{selection[0], selection[1], selection[2], selection[3]};
    Result result;
    switch (operation) {
    case 0:
        result = setTo(before, s, amount);
        break;
    case 1:
        result = add(before, s, amount);
        break;
    case 2:
        result = scale(before, s, amount);
        break;
    case 3:
        result = interpolate(before, s, Direction::Horizontal);
        break;
    case 4:
        result = interpolate(before, s, Direction::Vertical);
        break;
    case 5:
        result = interpolate(before, s, Direction::Both);
        break;
    case 6:
        result = smooth(before, s);
        break;
    }
    QTEST(result.values, "after");
    QTEST(result.clamped, "clamped");
    // Taking the other map's values is the same as setting them.
    const Result taken = take(before, s, result.values);
    QCOMPARE(taken.values, result.values);
}

void MapDocumentTest::amountsThatAreNotFiniteAreRefused()
{
    using namespace MapOperations;
    const QByteArray block = blockOf([](int r, int c) { return r + c; });
    const double inf = std::numeric_limits<double>::infinity();
    // Infinite and NaN amounts change no cell and fill in the refusal message.
    for (const Result &r :
         {setTo(block, Selection::whole(), inf), add(block, Selection::whole(), -inf),
          scale(block, Selection::whole(), std::nan(""))}) {
        QCOMPARE(r.values, block);
        QVERIFY(!r.refused.isEmpty());
    }
    QString error;
    // 1e400 overflows a double, "12,5" uses a comma, and an empty text has no number; all of them
    // are refused with the same message.
    for (const char *text : {"inf", "-inf", "nan", "1e400", "12,5", ""}) {
        QVERIFY2(!amountOf(QLatin1String(text), &error), text);
        QVERIFY(error.contains(QStringLiteral("not a finite number")));
    }
    // Surrounding spaces are allowed, and large finite values are accepted as they are.
    QCOMPARE(amountOf(QStringLiteral(" 1e20 ")), 1e20);
    QCOMPARE(amountOf(QStringLiteral("-12.5")), -12.5);
}

void MapDocumentTest::pastes_data()
{
    QTest::addColumn<QString>("text");
    // The expected values are given for two rows only: the paste's width is taken as half the
    // list's size.
    QTest::addColumn<QList<int>>("pasted"); // the row's values at rows 0, 1, ... from column 0
    QTest::addColumn<QString>("error");
    QTest::newRow("rows of 3, 2 and 3")
        << QStringLiteral("1\t2\t3\n4\t5\n7\t8\t9\n") << QList<int>{}
        << QStringLiteral("Row 2 of the paste has 2 values");
    QTest::newRow("a line of a map file")
        << QStringLiteral("001\t002\t003\t\r\n004\t005\t006\t\r\n") << QList<int>{1, 2, 3, 4, 5, 6}
        << QString();
    QTest::newRow("a spreadsheet's rows")
        << QStringLiteral("1\t2\r\n3\t4") << QList<int>{1, 2, 3, 4} << QString();
    QTest::newRow("two empty cells at the end")
        << QStringLiteral("1\t2\t\t\n3\t4\t\t\n") << QList<int>{}
        << QStringLiteral("Row 1, value 3 of the paste, \"\", is not a whole number");
    QTest::newRow("one row with a TAB, one without")
        << QStringLiteral("1\t2\t\n3\t4\n") << QList<int>{1, 2, 3, 4} << QString();
    QTest::newRow("an empty cell inside") << QStringLiteral("1\t\t3\n") << QList<int>{}
                                          << QStringLiteral("Row 1, value 2 of the paste");
}

void MapDocumentTest::pastes()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, pasted);
    QFETCH(QString, error);
    // Pasting into a block of 100s at the top-left corner makes every cell the paste did not reach
    // easy to check.
    const QByteArray block(256, char(100));
    QString why;
    const std::optional<QByteArray> result = MapClipboard::paste(block, 0, 0, text, &why);
    if (!error.isEmpty()) {
        QVERIFY(!result);
        QVERIFY2(why.startsWith(error), qPrintable(why));
        return;
    }
    QVERIFY2(result, qPrintable(why));
    // With {1, 2, 3, 4, 5, 6} the width is 3, so entry 4 lands at row 1, column 1, index 17.
    const int width = pasted.size() / 2;
    QByteArray expected = block;
    for (int i = 0; i < pasted.size(); ++i)
        expected[(i / width) * 16 + i % width] = char(pasted[i]);
    QCOMPARE(*result, expected);
}

QTEST_MAIN(MapDocumentTest)
#include "tst_mapdocument.moc"
