// The map workshop as a tuner uses it, on a real display: a map file opened from File > Map
// Workshop, a cell typed from the keyboard, undo and redo, a region scaled, a paste that does
// not fit, saved and opened again; a value typed and not confirmed taken before every action;
// each block's own selection; amounts and clamps said as they are; two files compared with
// their counts per block; the fuel map's sites; the desktop's keys; "Edit as Grid" and "Burn to
// E.C.U." through the maps window over the virtual ECU.
#include "app/MainControls.h"
#include "app/ui/MainWindow.h"
#include "common/TextCodec.h"
#include "console/MapLabels.h"
#include "live/LiveDisplay.h"
#include "maps/ui/MapGrid.h"
#include "maps/ui/MapWorkshop.h"
#include "support/ProgrammerFixture.h"
#include "support/TerminalFixture.h"
#include "transfer/SafeBurn.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray image(int offset)
{
    QByteArray bytes;
    for (int i = 0; i < 2048; ++i)
        bytes += char((i * 7 + offset) % 200);
    return bytes;
}

QString mapFile(const QTemporaryDir &dir, const QString &name, const QByteArray &values)
{
    const QString path = dir.filePath(name);
    TextCodec::writeFile(path, SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                                                     {"Quorvanta ECU A ", "Setup 01 ", "Prog 001",
                                                      "QV-0001-SIM-0042"},
                                                     values));
    return path;
}

struct Workshop : TerminalFixture
{
    QTemporaryDir dir;
    MainWindow window{terminal, sound};

    MapWorkshop *open()
    {
        terminal.start();
        window.show();
        window.action(QStringLiteral("MapWorkshopEntry"))->trigger();
        auto *workshop = qobject_cast<MapWorkshop *>(window.workshop());
        if (!workshop)
            return nullptr;
        workshop->activateWindow();
        return QTest::qWaitForWindowActive(workshop) ? workshop : nullptr;
    }
    MapGridView *grid(MapWorkshop *w) { return w->findChild<MapGridView *>("MapGrid"); }
    void click(MapWorkshop *w, const char *button)
    {
        QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    void keys(MapWorkshop *w, std::initializer_list<Qt::Key> keys,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (Qt::Key key : keys)
            QTest::keyClick(w->windowHandle(), key, modifiers);
    }
    // A map file opened with Ctrl+O.
    MapWorkshop *openWith(const QByteArray &values, const QString &name = "car.QVM")
    {
        MapWorkshop *w = open();
        if (!w)
            return nullptr;
        op.fileAnswers << mapFile(dir, name, values);
        keys(w, {Qt::Key_O}, Qt::ControlModifier);
        return w->document() ? w : nullptr;
    }
    // The cell selected, then digits typed into it and not confirmed.
    void typeInto(MapWorkshop *w, int row, int column, const QString &digits)
    {
        grid(w)->setFocus();
        grid(w)->setCurrentIndex(grid(w)->model()->index(row, column));
        for (QChar digit : digits)
            QTest::keyClick(w->windowHandle(), Qt::Key(digit.unicode()));
    }
    void clickTab(MapWorkshop *w, int index)
    {
        auto *tabs = w->findChild<QTabBar *>("BlockTabs");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    QString header(MapWorkshop *w, Qt::Orientation orientation, int section)
    {
        return grid(w)->model()->headerData(section, orientation, Qt::DisplayRole).toString();
    }
};

QString fileText(const QString &path)
{
    QString text;
    TextCodec::readFile(path, text);
    return text;
}

} // namespace

class WorkshopTest : public QObject
{
    Q_OBJECT
private slots:
    void editUndoRedoSaveReopen();
    void aTypedValueIsTakenFirst_data();
    void aTypedValueIsTakenFirst();
    void aTypedValueThatIsNoCellValueHoldsTheAction();
    void eachBlockKeepsItsSelection();
    void pastesRowsOfEqualLength();
    void amountsAndClampsAreSaidAsTheyAre();
    void aBadBlockIsWholeOnlyWhenGivenAnew();
    void aValueTypedStaysInItsBlock();
    void compareTwoFiles();
    void theFuelBlockShowsItsSites();
    void desktopKeysAndTheEmptyWorkshop();
    void burnSaysWhyItDidNothing();
    void editAsGridAndBurn();
};

void WorkshopTest::editUndoRedoSaveReopen()
{
    Workshop f;
    MapWorkshop *w = f.open();
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("MapWorkshop"));
    const QString path = mapFile(f.dir, QStringLiteral("car.QVM"), image(0));
    QString original;
    QVERIFY(TextCodec::readFile(path, original));
    f.op.fileAnswers << path;
    f.click(w, "OpenMap");
    QVERIFY(w->document());
    MapGridView *grid = f.grid(w);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));

    // Right, down, "123" and Enter: row 2, column 2 is 123.
    f.keys(w, {Qt::Key_Right, Qt::Key_Down, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Return});
    QCOMPARE(w->document()->value(1, 17), 123);
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("123"));
    QVERIFY(w->windowTitle().endsWith(u'*'));
    // "+" one step; Ctrl+Z twice back to the file's value, Ctrl+Y once to 123.
    f.keys(w, {Qt::Key_Up});
    f.keys(w, {Qt::Key_Down});
    f.keys(w, {Qt::Key_Plus});
    QCOMPARE(w->document()->value(1, 17), 124);
    f.keys(w, {Qt::Key_Z, Qt::Key_Z}, Qt::ControlModifier);
    QCOMPARE(w->document()->value(1, 17), uchar(image(0).at(17)));
    f.keys(w, {Qt::Key_Y}, Qt::ControlModifier);
    QCOMPARE(w->document()->value(1, 17), 123);

    // Shift+arrows select a region; scaled by 200 % its bright cells are kept at 255, and so
    // said.
    f.keys(w, {Qt::Key_Right, Qt::Key_Right}, Qt::ShiftModifier);
    f.op.inputAnswers << QStringLiteral("200");
    f.click(w, "ScaleCells");
    QCOMPARE(w->document()->value(1, 17), 246);
    QVERIFY2(w->status().contains("kept within 0..255"), qPrintable(w->status()));

    // A paste that does not fit changes nothing and says why.
    const QString before = w->document()->text();
    QApplication::clipboard()->setText(QStringLiteral("1\t2\t3\n4\t5\t6\n"));
    grid->setCurrentIndex(grid->model()->index(15, 15));
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QCOMPARE(w->document()->text(), before);
    QVERIFY(w->status().contains("do not fit"));
    QApplication::clipboard()->setText(QStringLiteral("1\tx\n"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QCOMPARE(w->document()->text(), before);
    QVERIFY(w->status().contains("\"x\""));

    // Saved and opened again: the same values, and only the edited block's lines changed.
    f.op.fileAnswers << f.dir.filePath(QStringLiteral("edited.QVM"));
    f.click(w, "SaveMapAs");
    QVERIFY(!w->windowTitle().endsWith(u'*'));
    f.op.fileAnswers << f.dir.filePath(QStringLiteral("edited.QVM"));
    f.click(w, "OpenMap");
    QCOMPARE(w->document()->value(1, 17), 246);
    QCOMPARE(w->document()->text().count(QStringLiteral("<Block EDITED>")), 1);
    QCOMPARE(w->document()->blocksOf()[1], MapDocument::parse(original)->blocksOf()[1]);

    // Closing with unsaved changes asks; No keeps the window.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    f.keys(w, {Qt::Key_Plus});
    w->close();
    QVERIFY(w->isVisible());
    QVERIFY(f.op.asked().last().contains("not saved"));
}

void WorkshopTest::aTypedValueIsTakenFirst_data()
{
    // What the tuner does after typing 77 into row 3, column 4 without Enter.
    QTest::addColumn<QString>("action");
    QTest::newRow("Save") << "SaveMap";
    QTest::newRow("Ctrl+S") << "Ctrl+S";
    QTest::newRow("Exit") << "CloseWorkshop";
    QTest::newRow("another block's tab") << "tab";
    QTest::newRow("Smooth") << "SmoothCells";
    QTest::newRow("Undo") << "UndoCell";
}

void WorkshopTest::aTypedValueIsTakenFirst()
{
    QFETCH(QString, action);
    Workshop f;
    MapWorkshop *w = f.openWith(image(0));
    QVERIFY(w);
    const QString path = f.dir.filePath(QStringLiteral("car.QVM"));
    const int cell = 2 * 16 + 3;
    f.typeInto(w, 2, 3, QStringLiteral("77"));
    QVERIFY(f.grid(w)->typing());
    if (action == u"Ctrl+S")
        f.keys(w, {Qt::Key_S}, Qt::ControlModifier);
    else if (action == u"tab")
        f.clickTab(w, 1);
    else
        f.click(w, qPrintable(action));
    QVERIFY2(!f.grid(w)->typing(), qPrintable(w->status()));
    QCOMPARE(w->undoStack().command(0)->text(), QStringLiteral("Row 3, column 4 set to 77"));

    if (action == u"SaveMap" || action == u"Ctrl+S") {
        QCOMPARE(MapDocument::parse(fileText(path))->value(1, cell), 77);
        QVERIFY(!w->windowTitle().endsWith(u'*'));
    } else if (action == u"CloseWorkshop") {
        // Unsaved now: closing asks, and No keeps the window and the value.
        QVERIFY(f.op.asked().last().contains("not saved"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->document()->value(1, cell), 77);
    } else if (action == u"tab") {
        QCOMPARE(w->currentBlock(), 2);
        QCOMPARE(w->document()->value(1, cell), 77);
    } else if (action == u"SmoothCells") {
        QCOMPARE(w->undoStack().count(), 2);
        QCOMPARE(w->undoStack().command(1)->text(), QStringLiteral("Smoothed 1 cell"));
        QVERIFY(w->document()->value(1, cell) != 77); // halfway from 77 to its neighbours
    } else if (action == u"UndoCell") {
        QCOMPARE(w->document()->value(1, cell), uchar(image(0).at(cell)));
        w->undoStack().redo();
        QCOMPARE(w->document()->value(1, cell), 77);
    }
}

void WorkshopTest::aTypedValueThatIsNoCellValueHoldsTheAction()
{
    Workshop f;
    MapWorkshop *w = f.openWith(image(0));
    QVERIFY(w);
    const QString path = f.dir.filePath(QStringLiteral("car.QVM"));
    const QString saved = fileText(path);
    f.typeInto(w, 0, 0, QStringLiteral("300"));
    f.click(w, "SaveMap");
    QVERIFY2(w->status().startsWith(
                 QStringLiteral("\"300\" typed in row 1, column 1 is not a whole number")),
             qPrintable(w->status()));
    QCOMPARE(fileText(path), saved);
    QVERIFY(f.grid(w)->typing()); // still there to be corrected
    f.clickTab(w, 1);
    QCOMPARE(w->currentBlock(), 1);
    QCOMPARE(w->findChild<QTabBar *>("BlockTabs")->currentIndex(), 0);
    w->close();
    QVERIFY(w->isVisible());
    // Esc gives it up: the cell is as it was, and the actions run again.
    f.keys(w, {Qt::Key_Escape});
    QVERIFY(!f.grid(w)->typing());
    f.clickTab(w, 1);
    QCOMPARE(w->currentBlock(), 2);
    QCOMPARE(w->document()->value(1, 0), uchar(image(0).at(0)));
    QCOMPARE(w->undoStack().count(), 0);
}

void WorkshopTest::eachBlockKeepsItsSelection()
{
    using MapOperations::Selection;
    Workshop f;
    MapWorkshop *w = f.openWith(image(0));
    QVERIFY(w);
    MapGridView *grid = f.grid(w);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    f.keys(w, {Qt::Key_Right, Qt::Key_Down}, Qt::ShiftModifier);
    QCOMPARE(grid->selection(), Selection({1, 1, 2, 2}));

    // Block 2 was never selected in: "+" changes nothing there and says why.
    f.clickTab(w, 1);
    QVERIFY(!grid->selection());
    f.keys(w, {Qt::Key_Plus});
    QVERIFY2(w->status().startsWith(QStringLiteral("No cell of block 2 is selected")),
             qPrintable(w->status()));
    QCOMPARE(w->document()->block(2), image(0).mid(256, 256));
    grid->setCurrentIndex(grid->model()->index(5, 5));
    f.keys(w, {Qt::Key_Plus});
    QCOMPARE(w->document()->value(2, 85), uchar(image(0).at(256 + 85)) + 1);

    // Back on block 1 its region is selected again, and "+" changes just those four cells.
    f.clickTab(w, 0);
    QCOMPARE(grid->selection(), Selection({1, 1, 2, 2}));
    QCOMPARE(grid->currentIndex().row(), 2);
    f.keys(w, {Qt::Key_Plus});
    for (int i = 0; i < 256; ++i)
        QCOMPARE(w->document()->value(1, i),
                 uchar(image(0).at(i)) + (Selection{1, 1, 2, 2}.contains(i / 16, i % 16)));

    // An undo into block 2 shows it with its own cell selected; a compare keeps it.
    f.keys(w, {Qt::Key_Z, Qt::Key_Z}, Qt::ControlModifier);
    QCOMPARE(w->currentBlock(), 2);
    QCOMPARE(grid->selection(), Selection({5, 5, 5, 5}));
    QVERIFY(w->compareWith(
        SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, image(1)), "other"));
    QCOMPARE(grid->selection(), Selection({5, 5, 5, 5}));
    // A map opened anew starts with nothing selected.
    f.op.fileAnswers << mapFile(f.dir, QStringLiteral("again.QVM"), image(0));
    f.op.questionAnswers << true; // without saving
    f.keys(w, {Qt::Key_O}, Qt::ControlModifier);
    QCOMPARE(w->currentBlock(), 1);
    QVERIFY(!grid->selection());
    f.clickTab(w, 1);
    QVERIFY(!grid->selection());
}

void WorkshopTest::pastesRowsOfEqualLength()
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

void WorkshopTest::amountsAndClampsAreSaidAsTheyAre()
{
    Workshop f;
    MapWorkshop *w = f.openWith(image(0));
    QVERIFY(w);
    MapGridView *grid = f.grid(w);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    const auto ask = [&](const char *button, const QString &answer) {
        f.op.inputAnswers << answer;
        f.click(w, button);
        return w->status();
    };
    QVERIFY2(ask("SetCells", "inf").startsWith("\"inf\" is not a finite number"),
             qPrintable(w->status()));
    QVERIFY(ask("ScaleCells", "nan").startsWith("\"nan\" is not a finite number"));
    QCOMPARE(w->undoStack().count(), 0);
    QCOMPARE(ask("AddCells", "1e20"), QStringLiteral("Added 1e+20 to 1 cell; 1 cell had to be "
                                                     "kept within 0..255."));
    QCOMPARE(w->document()->value(1, 1), 255);
    // "+" at 255: nothing changes, and the clamp is why.
    grid->setFocus();
    f.keys(w, {Qt::Key_Plus});
    QCOMPARE(w->status(),
             QStringLiteral("Added 1 to 1 cell: nothing changed, 1 cell kept within 0..255."));
    QCOMPARE(w->undoStack().count(), 1);
    // The value set is the one reported.
    QCOMPARE(ask("SetCells", "12.5"), QStringLiteral("Set 1 cell to 13."));
    QCOMPARE(w->document()->value(1, 1), 13);
}

void WorkshopTest::aBadBlockIsWholeOnlyWhenGivenAnew()
{
    Workshop f;
    MapWorkshop *w = f.open();
    QVERIFY(w);
    QVERIFY(w->openText(
        SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, image(0), {2}),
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
        SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, other, {2}),
        QStringLiteral("other bad read")));
    w->apply(MapWorkshop::Operation::TakeOther);
    QVERIFY(w->document()->blockReadBad(3));
    // A good copy pasted over it gives every cell, even those whose value it already held.
    const QByteArray pasted = w->document()->block(3);
    f.keys(w, {Qt::Key_C}, Qt::ControlModifier);
    f.keys(w, {Qt::Key_V}, Qt::ControlModifier);
    QCOMPARE(w->document()->block(3), pasted);
    QVERIFY(!w->document()->blockReadBad(3));
    QCOMPARE(w->status(), QStringLiteral("Pasted at row 1, column 1."));
    f.keys(w, {Qt::Key_Z}, Qt::ControlModifier);
    QVERIFY(w->document()->blockReadBad(3));
    QCOMPARE(w->status(), QStringLiteral("Undone: Pasted at row 1, column 1."));
}

void WorkshopTest::aValueTypedStaysInItsBlock()
{
    Workshop f;
    MapWorkshop *w = f.openWith(image(0));
    QVERIFY(w);
    const int before = w->document()->value(3, 2 * 16 + 3);
    // A block shown by the program (suggestions laid on the fuel block), not by the tuner.
    f.typeInto(w, 2, 3, QStringLiteral("77"));
    w->showBlock(3);
    QCOMPARE(w->document()->value(1, 2 * 16 + 3), 77);
    QCOMPARE(w->document()->value(3, 2 * 16 + 3), before);
}

void WorkshopTest::compareTwoFiles()
{
    Workshop f;
    MapWorkshop *w = f.open();
    QVERIFY(w);
    QByteArray other = image(0);
    other[5] = char(uchar(other[5]) + 3);               // block 1
    other[256 + 40] = char(uchar(other[256 + 40]) - 2); // block 2
    other[256 + 41] = char(uchar(other[256 + 41]) + 1);
    f.op.fileAnswers << mapFile(f.dir, QStringLiteral("car.QVM"), image(0));
    f.click(w, "OpenMap");
    f.op.choiceAnswers << 0;
    f.op.fileAnswers << mapFile(f.dir, QStringLiteral("other.QVM"), other);
    f.click(w, "CompareMap");
    auto *tabs = w->findChild<QTabBar *>("BlockTabs");
    QCOMPARE(tabs->tabText(0), QStringLiteral("Block 1 (1)"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Block 2 (2)"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Block 3"));
    QVERIFY2(
        w->status().startsWith("Compared with other.QVM: 3 cells differ (block 1: 1, block 2: 2)"),
        qPrintable(w->status()));
    MapGridView *grid = f.grid(w);
    QCOMPARE(grid->model()->index(0, 5).data().toString(),
             QStringLiteral("%1\n-3").arg(uchar(image(0).at(5))));
    // "Take Other's Values" on block 2's first differing cells, each with its signed difference.
    tabs->setCurrentIndex(1);
    QCOMPARE(grid->model()->index(2, 8).data().toString(),
             QStringLiteral("%1\n+2").arg(uchar(image(0).at(256 + 40))));
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(2, 8), grid->model()->index(2, 9)),
        QItemSelectionModel::ClearAndSelect);
    f.click(w, "TakeOther");
    QCOMPARE(tabs->tabText(1), QStringLiteral("Block 2"));
    QCOMPARE(w->document()->value(2, 40), uchar(other.at(256 + 40)));

    // Another map opened: the comparison was with the one before, and is gone.
    f.op.questionAnswers << true; // without saving
    f.op.fileAnswers << mapFile(f.dir, QStringLiteral("third.QVM"), image(5));
    f.click(w, "OpenMap");
    QCOMPARE(tabs->tabText(0), QStringLiteral("Block 1"));
    grid->setCurrentIndex(grid->model()->index(0, 5));
    f.click(w, "TakeOther");
    QVERIFY2(w->status().startsWith(QStringLiteral("Compare with another map first")),
             qPrintable(w->status()));
    QCOMPARE(w->document()->block(1), image(5).left(256));
}

void WorkshopTest::theFuelBlockShowsItsSites()
{
    Workshop f;
    // The ECU sent its fuel map for "T" in this session: block 3 at 0.05 a step.
    QByteArray sent;
    for (int i = 0; i < 256; ++i)
        sent += ' ' + QByteArray::number(uchar(image(0).at(512 + i)) * 5).rightJustified(4, '0');
    f.session().connectLink();
    f.line.feed(screenBytes(87, 'A', 'z', sent));
    QTRY_VERIFY(!f.receiver().mapBlock().isEmpty());
    MapWorkshop *w = f.openWith(image(0));
    QVERIFY(w);
    const QStringList rows = MapLabels::tableRows(f.terminal.live().values().configByte);
    const QStringList columns = f.terminal.live().loadLabels().labels();
    QCOMPARE(columns.size(), 16);
    const auto showsSites = [&](int block) {
        w->showBlock(block);
        return f.header(w, Qt::Vertical, 0) == rows.first() &&
               f.header(w, Qt::Vertical, 15) == rows.last() &&
               f.header(w, Qt::Horizontal, 0) == columns.first() &&
               f.header(w, Qt::Horizontal, 15) == columns.last();
    };
    QVERIFY(showsSites(3));
    // The chart is labelled as the grid: its first point is the grid's last column.
    const MapChartModel &chart = w->chart();
    QCOMPARE(chart.seriesTitle(), QStringLiteral("RPM"));
    QCOMPARE(chart.pointTitle(), QStringLiteral("Load"));
    QCOMPARE(chart.seriesLabels(), rows);
    QCOMPARE(chart.pointLabel(1), columns.last());
    QCOMPARE(chart.value(1, 1), w->document()->value(3, 15));
    QCOMPARE(chart.value(16, 16), w->document()->value(3, 240));
    QCOMPARE(chart.valueRange(), std::pair(0.0, 255.0)); // every block on one scale

    // Another block keeps 1..16, in the grid and the chart.
    QVERIFY(!showsSites(1));
    QCOMPARE(f.header(w, Qt::Vertical, 0), QStringLiteral("1"));
    QCOMPARE(f.header(w, Qt::Horizontal, 15), QStringLiteral("16"));
    QCOMPARE(chart.seriesTitle(), QStringLiteral("Row"));
    QCOMPARE(chart.pointTitle(), QStringLiteral("Column"));
    QCOMPARE(chart.pointLabel(1), QStringLiteral("16"));
    QCOMPARE(chart.value(2, 16), w->document()->value(1, 16));

    // Edited, the block is still the fuel map; the tuner may choose another (Alt+P).
    w->showBlock(3);
    w->findChild<MapGridView *>("MapGrid")->selectAll();
    w->apply(MapWorkshop::Operation::Add, 3);
    QVERIFY(showsSites(3));
    auto *chooser = w->findChild<QComboBox *>("FuelBlock");
    QCOMPARE(chooser->currentText(), QStringLiteral("Block 3"));
    f.keys(w, {Qt::Key_P}, Qt::AltModifier);
    f.keys(w, {Qt::Key_Down, Qt::Key_Down});
    QCOMPARE(chooser->currentText(), QStringLiteral("Block 5"));
    QVERIFY(showsSites(5));
    QVERIFY(!showsSites(3));
}

void WorkshopTest::desktopKeysAndTheEmptyWorkshop()
{
    Workshop f;
    MapWorkshop *w = f.open();
    QVERIFY(w);
    // Empty, the grid's place says how to open a map.
    auto *hint = w->findChild<QLabel *>("WorkshopHint");
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().contains("Ctrl+O"));
    QVERIFY(!f.grid(w)->isVisible());
    f.click(w, "SmoothCells");
    QCOMPARE(w->status(), QStringLiteral("Open a map first."));

    // Every Alt key once among the buttons and the labels.
    QStringList taken;
    for (const QPushButton *b : w->findChildren<QPushButton *>())
        if (const QKeySequence key = QKeySequence::mnemonic(b->text()); !key.isEmpty())
            taken << key.toString();
    for (const QLabel *l : w->findChildren<QLabel *>())
        if (const QKeySequence key = QKeySequence::mnemonic(l->text()); !key.isEmpty())
            taken << key.toString();
    const qsizetype all = taken.size();
    QVERIFY(all >= 18);
    taken.removeDuplicates();
    QCOMPARE(taken.size(), all);

    // Ctrl+O, an edit, Ctrl+S to the file, Ctrl+Shift+S to another.
    const QString path = mapFile(f.dir, QStringLiteral("car.QVM"), image(0));
    f.op.fileAnswers << path;
    f.keys(w, {Qt::Key_O}, Qt::ControlModifier);
    QVERIFY(w->document());
    QVERIFY(!hint->isVisible());
    QVERIFY(f.grid(w)->isVisible());
    f.typeInto(w, 0, 0, QStringLiteral("9"));
    f.keys(w, {Qt::Key_Return});
    f.keys(w, {Qt::Key_S}, Qt::ControlModifier);
    QCOMPARE(MapDocument::parse(fileText(path))->value(1, 0), 9);
    QVERIFY(!w->windowTitle().endsWith(u'*'));
    const QString other = f.dir.filePath(QStringLiteral("other.QVM"));
    f.op.fileAnswers << other;
    f.keys(w, {Qt::Key_S}, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fileText(other), fileText(path));
    QVERIFY(w->windowTitle().contains("other.QVM"));
}

void WorkshopTest::burnSaysWhyItDidNothing()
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

void WorkshopTest::editAsGridAndBurn()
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
    QVERIFY(QTest::qWaitForWindowActive(w));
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

QTEST_MAIN(WorkshopTest)
#include "tst_workshop.moc"
