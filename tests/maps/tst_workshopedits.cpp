// The map workshop's edits on the core: a request judged into one change with the words the
// status line says, the change made and taken back (values and given cells), requests that
// change nothing or are refused, and a comparison's counts on the blocks' tabs.
#include "maps/WorkshopEdits.h"
#include "transfer/SafeBurn.h"

#include <QtTest>

namespace {

using Selection = MapOperations::Selection;

QByteArray image()
{
    QByteArray values(8 * 256, '\0');
    for (int i = 0; i < values.size(); ++i)
        values[i] = char((i * 7) % 251);
    return values;
}

QString mapText(const QByteArray &values)
{
    return SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)),
                                 {"Quorvanta ECU A ", "Setup 01 ", "Prog 001", "QV-0001-SIM-0042"},
                                 values);
}

WorkshopEdits opened(const QByteArray &values = image())
{
    WorkshopEdits edits;
    edits.open(*MapDocument::parse(mapText(values)));
    return edits;
}

} // namespace

class WorkshopEditsTest : public QObject
{
    Q_OBJECT
private slots:
    void aSetIsMadeAndTakenBack();
    void requestsThatChangeNothingOrAreRefused();
    void aComparisonCountsOnTheTabs();
};

void WorkshopEditsTest::aSetIsMadeAndTakenBack()
{
    WorkshopEdits edits = opened();
    const QByteArray before = edits.document()->block(2);
    const WorkshopEdits::Outcome set =
        edits.operate(2, Selection{1, 1, 2, 2}, WorkshopEdits::Operation::Set, 200);
    QVERIFY(set.change);
    QCOMPARE(set.said, QStringLiteral("Set 4 cells to 200."));
    QVERIFY(!set.problem && !set.refused);
    QCOMPARE(set.change->given.count(true), 4);

    const QList<int> changed = edits.make(*set.change);
    QCOMPARE(changed, (QList<int>{17, 18, 33, 34}));
    QCOMPARE(edits.document()->value(2, 17), 200);
    QCOMPARE(edits.document()->givenCells(2).count(true), 4);

    QCOMPARE(edits.takeBack(*set.change), changed);
    QCOMPARE(edits.document()->block(2), before);
    QCOMPARE(edits.document()->givenCells(2).count(true), 0);

    const WorkshopEdits::Outcome typed = edits.typed(2, 35, QStringLiteral(" 9 "), false);
    QVERIFY(typed.change);
    QCOMPARE(typed.said, QStringLiteral("Row 3, column 4 set to 9."));
}

void WorkshopEditsTest::requestsThatChangeNothingOrAreRefused()
{
    QByteArray values = image();
    values[0] = char(255);
    WorkshopEdits edits = opened(values);

    const WorkshopEdits::Outcome add =
        edits.operate(1, Selection::cell(0, 0), WorkshopEdits::Operation::Add, 5);
    QVERIFY(!add.change);
    QVERIFY(add.problem && !add.refused);
    QCOMPARE(add.said, QStringLiteral("Added 5 to 1 cell: nothing changed, 1 cell kept within "
                                      "0..255."));

    const WorkshopEdits::Outcome typed = edits.typed(1, 0, QStringLiteral("x"), true);
    QVERIFY(!typed.change);
    QVERIFY(typed.refused);
    QVERIFY(typed.said.startsWith(QStringLiteral("\"x\" typed in row 1, column 1")));

    const WorkshopEdits::Outcome take =
        edits.operate(1, Selection::whole(), WorkshopEdits::Operation::TakeOther, 0);
    QVERIFY(!take.change);
    QVERIFY(take.problem && !take.refused);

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
    QVERIFY(edits.compareWith(QStringLiteral("no map"), QStringLiteral("x.QVM")).refused);
    QVERIFY(!edits.other());

    QByteArray other = image();
    other[3] = char(uchar(other[3]) + 1);
    other[256 * 4 + 7] = char(uchar(other[256 * 4 + 7]) + 1);
    other[256 * 4 + 8] = char(uchar(other[256 * 4 + 8]) + 1);
    const WorkshopEdits::Outcome compared =
        edits.compareWith(mapText(other), QStringLiteral("other.QVM"));
    QVERIFY(!compared.refused);
    QCOMPARE(compared.said, QStringLiteral("Compared with other.QVM: 3 cells differ (block 1: 1, "
                                           "block 5: 2) (shown in red, this map minus the "
                                           "other)."));
    const QStringList tabs = edits.tabTexts();
    QCOMPARE(tabs.value(0), QStringLiteral("Block 1 (1)"));
    QCOMPARE(tabs.value(1), QStringLiteral("Block 2"));
    QCOMPARE(tabs.value(4), QStringLiteral("Block 5 (2)"));

    const WorkshopEdits::Outcome took =
        edits.operate(5, Selection::whole(), WorkshopEdits::Operation::TakeOther, 0);
    QVERIFY(took.change);
    QCOMPARE(took.said, QStringLiteral("Took 256 cells from other.QVM."));
    edits.make(*took.change);
    QCOMPARE(edits.tabTexts().value(4), QStringLiteral("Block 5"));

    edits.open(*MapDocument::parse(mapText(image())));
    QVERIFY(!edits.other()); // the comparison went with the map replaced
}

QTEST_GUILESS_MAIN(WorkshopEditsTest)
#include "tst_workshopedits.moc"
