// The map workshop as a tuner uses it, on a real display: a map file opened from File > Map
// Workshop, a cell typed from the keyboard, undo and redo, a region scaled, a paste that does
// not fit, saved and opened again; two files compared with their counts per block; "Edit as
// Grid" and "Burn to E.C.U." through the maps window over the virtual ECU.
#include "app/ui/MainWindow.h"
#include "common/TextCodec.h"
#include "maps/ui/MapGrid.h"
#include "maps/ui/MapWorkshop.h"
#include "support/ProgrammerFixture.h"
#include "support/TerminalFixture.h"
#include "transfer/SafeBurn.h"

#include <QApplication>
#include <QClipboard>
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
};

} // namespace

class WorkshopTest : public QObject
{
    Q_OBJECT
private slots:
    void editUndoRedoSaveReopen();
    void compareTwoFiles();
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
    f.keys(w, {Qt::Key_Plus});
    w->close();
    QVERIFY(w->isVisible());
    QVERIFY(f.op.asked().last().contains("not saved"));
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
    QVERIFY(w->status().contains("3 cells differ"));
    MapGridView *grid = f.grid(w);
    QCOMPARE(grid->model()->index(0, 5).data().toString(),
             QStringLiteral("%1\n-3").arg(uchar(image(0).at(5))));
    // "Take Other's Values" on block 2's first differing cells.
    tabs->setCurrentIndex(1);
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(2, 8), grid->model()->index(2, 9)),
        QItemSelectionModel::ClearAndSelect);
    f.click(w, "TakeOther");
    QCOMPARE(tabs->tabText(1), QStringLiteral("Block 2"));
    QCOMPARE(w->document()->value(2, 40), uchar(other.at(256 + 40)));
}

void WorkshopTest::editAsGridAndBurn()
{
    // From the maps window's read to the workshop, a change, and back through the burn with
    // its backup and difference report.
    Programmer p;
    QVERIFY(p.open("Save_Maps"));
    p.click("READecu_EEPROM");
    p.click("EditGrid");
    auto *w = qobject_cast<MapWorkshop *>(p.window.workshop());
    QVERIFY(w);
    QVERIFY(w->document());
    QCOMPARE(w->document()->text(), p.panel().text(QStringLiteral("LogText")));
    w->showBlock(4);
    w->findChild<MapGridView *>("MapGrid")->setCurrentIndex(
        w->findChild<MapGridView *>("MapGrid")->model()->index(0, 0));
    const int old = w->document()->value(4, 0);
    w->apply(MapWorkshop::Operation::Set, old == 9 ? 10 : 9);
    p.op.questionAnswers << true;
    QTest::mouseClick(w->findChild<QPushButton *>("BurnMap"), Qt::LeftButton);
    QTRY_COMPARE(p.status(), QStringLiteral("<- Programming O.K. ->"));
    QVERIFY(p.op.asked().join(u'\n').contains("Block 4: 1 of 256 values"));
    const QList<QByteArray> burned = burnedBlocks(p.received());
    QCOMPARE(uchar(burned[3].at(0)), old == 9 ? 10 : 9);
}

QTEST_MAIN(WorkshopTest)
#include "tst_workshop.moc"
