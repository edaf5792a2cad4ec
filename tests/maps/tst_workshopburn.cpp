// The map workshop's pastes, blocks read bad and burns as a tuner meets them, on a real
// display: a paste whose rows are not all as long; a block read bad made whole only by values
// given anew, and a copy of it that keeps where it came from after the workshop has closed; the
// burn that says why it did nothing; "Edit as Grid" and "Burn to E.C.U." through the maps window
// over the virtual ECU.
#include "app/MainControls.h"
#include "maps/MapClipboard.h"
#include "support/ProgrammerFixture.h"
#include "support/WorkshopFixture.h"

#include <QApplication>
#include <QClipboard>

class WorkshopBurnTest : public QObject
{
    Q_OBJECT
private slots:
    void pastesRowsOfEqualLength();
    void aBadBlockIsWholeOnlyWhenGivenAnew();
    void aCopyOfABadBlockOutlivesTheWorkshop();
    void burnSaysWhyItDidNothing();
    void editAsGridAndBurn();
};

void WorkshopBurnTest::pastesRowsOfEqualLength()
{
    Workshop f;
    MapWorkshop *w = f.openWith(image(0));
    QVERIFY(w);
    MapGridView *grid = f.grid(w);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const QString before = w->document()->text();
    QApplication::clipboard()->setText(QStringLiteral("1\t2\t3\n4\t5\n7\t8\t9\n"));
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QVERIFY2(w->status().startsWith(QStringLiteral("Row 2 of the paste has 2 values")),
             qPrintable(w->status()));
    QCOMPARE(w->document()->text(), before);

    // Two lines as a map file holds them, each ending in a TAB.
    QApplication::clipboard()->setText(QStringLiteral("001\t002\t003\t\r\n004\t005\t006\t\r\n"));
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QCOMPARE(w->document()->block(1).left(3), QByteArray("\x01\x02\x03"));
    QCOMPARE(w->document()->block(1).mid(16, 4), QByteArray("\x04\x05\x06") + image(0).at(19));

    // Copied with Ctrl+C and pasted elsewhere.
    f.keys(w, {Qt::Key_Right, Qt::Key_Down}, Qt::ShiftModifier);
    f.keys(w, {Qt::Key_C}, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1\t2\n4\t5\n"));
    grid->setCurrentIndex(grid->model()->index(10, 10));
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QCOMPARE(w->document()->value(1, 10 * 16 + 10), 1);
    QCOMPARE(w->document()->value(1, 11 * 16 + 11), 5);
}

void WorkshopBurnTest::aBadBlockIsWholeOnlyWhenGivenAnew()
{
    Workshop f;
    MapWorkshop *w = f.open();
    QVERIFY(w);
    QVERIFY(w->openText(
        SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, image(0), {{2, 7}}),
        QStringLiteral("bad read")));
    w->showBlock(3);
    f.grid(w)->selectAll();
    // Every value changed, but worked out from the bad read: still bad.
    w->apply(MapWorkshop::Operation::Add, 1);
    w->apply(MapWorkshop::Operation::Smooth);
    QVERIFY(w->document()->blockReadBad(3));
    // Every value given anew: whole; undone, bad again.
    w->apply(MapWorkshop::Operation::Set, 100);
    QVERIFY(!w->document()->blockReadBad(3));
    w->undoStack().undo();
    QVERIFY(w->document()->blockReadBad(3));
    // Another map's block read bad as well gives nothing anew.
    QByteArray other = image(1);
    QVERIFY(w->compareWith(
        SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, other, {{2, 7}}),
        QStringLiteral("other bad read")));
    w->apply(MapWorkshop::Operation::TakeOther);
    QVERIFY(w->document()->blockReadBad(3));
    // Its own copy pasted back gives nothing anew: the values are still the bad read's.
    QVERIFY(w->findChild<QTabBar *>("BlockTabs")->tabText(2).contains("BAD: 256 to give"));
    f.keys(w, {Qt::Key_C}, Qt::ControlModifier);
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QVERIFY(w->document()->blockReadBad(3));
    QVERIFY2(w->status().startsWith(QStringLiteral("Pasted at row 1, column 1: nothing changed.")),
             qPrintable(w->status()));
    // A whole block's copy pasted over it gives every cell; undone, bad again.
    w->showBlock(2);
    f.grid(w)->selectAll();
    f.keys(w, {Qt::Key_C}, Qt::ControlModifier);
    w->showBlock(3);
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QVERIFY(!w->document()->blockReadBad(3));
    QCOMPARE(w->status(), QStringLiteral("Pasted at row 1, column 1. Block 3 is whole again: "
                                         "every value was given anew."));
    f.keys(w, {Qt::Key_Z}, Qt::ControlModifier);
    QVERIFY(w->document()->blockReadBad(3));
    QCOMPARE(w->status(), QStringLiteral("Undone: Pasted at row 1, column 1."));
    // The block's own values typed again in a spreadsheet and pasted: given anew, so the text no
    // longer says BAD although no value changed.
    const QByteArray values = w->document()->block(3);
    QApplication::clipboard()->setText(
        MapClipboard::copy(values, MapOperations::Selection::whole()));
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QCOMPARE(w->document()->block(3), values);
    QVERIFY(!w->document()->blockReadBad(3));
    QVERIFY(SafeBurn::burnable(w->document()->text()));
    QCOMPARE(w->findChild<QTabBar *>("BlockTabs")->tabText(2).contains("BAD"), false);
}

void WorkshopBurnTest::aCopyOfABadBlockOutlivesTheWorkshop()
{
    // Copied from a block read bad, the workshop closed, opened again: the paste still knows
    // where its cells came from.
    Workshop f;
    const QString badRead =
        SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, image(0), {{2, 7}});
    QPointer<MapWorkshop> w = f.open();
    QVERIFY(w && w->openText(badRead, QStringLiteral("bad read")));
    w->showBlock(3);
    f.grid(w)->selectAll();
    f.keys(w, {Qt::Key_C}, Qt::ControlModifier);
    QVERIFY(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    w = f.open();
    QVERIFY(w && w->openText(badRead, QStringLiteral("bad read")));
    w->showBlock(2);
    f.grid(w)->setCurrentIndex(f.grid(w)->model()->index(0, 0));
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QCOMPARE(w->document()->block(2), w->document()->block(3));
    QCOMPARE(w->document()->cellsToGive(2), 256);
    QVERIFY(!SafeBurn::burnable(w->document()->text()));
}

void WorkshopBurnTest::burnSaysWhyItDidNothing()
{
    // The firmware window is the programmer window open: the workshop's burn says so.
    Workshop f;
    f.terminal.start();
    f.window.show();
    f.window.findChild<QPushButton *>(MainControls::firmwareButton)->click();
    QVERIFY(f.window.programmerWindow());
    f.window.action(QStringLiteral("MapWorkshopEntry"))->trigger();
    auto *w = qobject_cast<MapWorkshop *>(f.window.workshop());
    QVERIFY(w);
    QVERIFY(w->openFile(mapFile(f.dir, QStringLiteral("car.QVM"), image(0))));
    f.click(w, "BurnMap");
    QVERIFY2(w->status().startsWith(QStringLiteral("The firmware window is open")),
             qPrintable(w->status()));
}

void WorkshopBurnTest::editAsGridAndBurn()
{
    // From the maps window's read to the workshop, a change and a value typed but not
    // confirmed, and back through the burn with its backup and difference report; the maps
    // window busy; "Edit as Grid" again over the unsaved work.
    Programmer p;
    QVERIFY(p.open("Save_Maps"));
    p.click("READecu_EEPROM");
    p.click("EditGrid");
    auto *w = qobject_cast<MapWorkshop *>(p.window.workshop());
    QVERIFY(w);
    QVERIFY(w->document());
    QCOMPARE(w->document()->text(), p.panel().text(QStringLiteral("LogText")));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, 120000));
    w->showBlock(4);
    auto *grid = w->findChild<MapGridView *>("MapGrid");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const int old = w->document()->value(4, 0);
    w->apply(MapWorkshop::Operation::Set, old == 9 ? 10 : 9);
    const int typed = w->document()->value(4, 1) == 7 ? 8 : 7;
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(w->windowHandle(), Qt::Key(Qt::Key_0 + typed));
    QVERIFY(grid->typing());
    p.op.questionAnswers << true;
    QTest::mouseClick(w->findChild<QPushButton *>("BurnMap"), Qt::LeftButton);
    QTRY_COMPARE(p.status(), QStringLiteral("<- Programming O.K. ->"));
    QVERIFY(p.op.asked().join(u'\n').contains("Block 4: 2 of 256 values"));
    const QList<QByteArray> burned = burnedBlocks(p.received());
    QCOMPARE(uchar(burned[3].at(0)), old == 9 ? 10 : 9);
    QCOMPARE(uchar(burned[3].at(1)), typed);

    // A burn asked for while the maps window reads says why nothing was burned.
    QTimer::singleShot(
        0, w, [w] { QTest::mouseClick(w->findChild<QPushButton *>("BurnMap"), Qt::LeftButton); });
    p.click("READecu_EEPROM");
    QVERIFY2(w->status().startsWith(QStringLiteral("The maps window is busy")),
             qPrintable(w->status()));

    // "Edit as Grid" over the unsaved work asks as Open asks; No keeps the work.
    p.click("EditGrid");
    QVERIFY(p.op.asked().last().contains("not saved"));
    QCOMPARE(w->document()->value(4, 1), typed);
    QCOMPARE(w->undoStack().count(), 2);
    p.op.questionAnswers << true;
    p.click("EditGrid");
    QCOMPARE(w->undoStack().count(), 0);
    QCOMPARE(w->document()->text(), p.panel().text(QStringLiteral("LogText")));
}

QTEST_MAIN(WorkshopBurnTest)
#include "tst_workshopburn.moc"
