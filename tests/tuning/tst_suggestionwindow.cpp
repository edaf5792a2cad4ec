// Fuel suggestions in the map workshop as a tuner uses them, on a real display: a recording
// chosen, the fuel block found from the map the ECU sent, the layer on the grid (old → new,
// greyed sample counts with the reason), a region applied as one undoable change and nothing
// outside it, the target table edited and kept, the report saved as CSV.
#include "app/ui/MainWindow.h"
#include "common/TextCodec.h"
#include "common/UserSettings.h"
#include "maps/ui/MapGrid.h"
#include "maps/ui/MapWorkshop.h"
#include "support/SyntheticRecording.h"
#include "support/TerminalFixture.h"
#include "transfer/SafeBurn.h"
#include "tuning/ui/SuggestionReportView.h"
#include "tuning/ui/TargetAfrDialog.h"
#include "tuning/ui/WorkshopSuggestions.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using SyntheticRecording::Stretch;

QByteArray image()
{
    QByteArray bytes;
    for (int i = 0; i < 2048; ++i)
        bytes += char(i / 256 == 2 ? 80 + i % 256 / 3 : (i * 7) % 200);
    return bytes;
}

// The fuel map as the ECU sends it for "T": block 3 at 0.05 a step.
QByteArray sentFuelMap()
{
    QByteArray text;
    for (int i = 0; i < 256; ++i)
        text += ' ' + QByteArray::number(uchar(image().at(512 + i)) * 5).rightJustified(4, '0');
    return text;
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
    void click(QWidget *w, const char *button)
    {
        QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    QString file(const char *name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
};

} // namespace

class SuggestionWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void suggestApplyUndoAndReport();
    void targetAfrIsEditedAndKept();
};

void SuggestionWindowTest::suggestApplyUndoAndReport()
{
    Workshop f;
    // The ECU sent its fuel map for "T" in this session.
    f.session().connectLink();
    f.line.feed(screenBytes(87, 'A', 'z', sentFuelMap()));
    QTRY_VERIFY(!f.receiver().mapBlock().isEmpty());
    MapWorkshop *w = f.open();
    QVERIFY(w);
    const QString map = f.dir.filePath(QStringLiteral("car.QVM"));
    TextCodec::writeFile(
        map, SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, image()));
    QVERIFY(w->openFile(map));
    QCOMPARE(w->suggestions().fuelBlock(), 3);

    // Three cells run 10 % lean, one cold; a cell with too few samples.
    const auto lean = [](int) { return 14.7 * 1.1; };
    const QString run = f.file("run.csv", SyntheticRecording::csv({{Stretch::Good, 0x22},
                                                                   {Stretch::Good, 0x23},
                                                                   {Stretch::Good, 0x55, 12},
                                                                   {Stretch::Cold, 0x56},
                                                                   {Stretch::Good, 0x24}},
                                                                  100, 0.05, lean));
    f.op.fileAnswers << run;
    f.op.questionAnswers << false; // no other recording
    f.op.choiceAnswers << 0;       // the block offered first
    f.click(w, "SuggestFromRecording");
    QCOMPARE(f.op.lastItems.first(), QStringLiteral("Block 3 (the fuel map the E.C.U. sent)"));
    QTRY_VERIFY(w->suggestions().report().has_value());
    const SuggestionReport &report = *w->suggestions().report();
    QCOMPARE(w->currentBlock(), 3);
    QCOMPARE(report.suggestions(), 3);

    // The layer: old → new with the change, the others greyed with their samples and reason.
    auto *grid = w->findChild<MapGridView *>(QStringLiteral("MapGrid"));
    const QAbstractItemModel *model = grid->model();
    const int old = 80 + 0x22 / 3;
    const int suggested = int(std::lround(old * 1.1));
    QCOMPARE(model->index(2, 2).data().toString(),
             QStringLiteral("%1 → %2\n+%3 %")
                 .arg(old)
                 .arg(suggested)
                 .arg(100.0 * (suggested - old) / old, 0, 'f', 1));
    QCOMPARE(model->index(5, 5).data().toString(), QStringLiteral("12"));
    QCOMPARE(model->index(5, 5).data(Qt::ToolTipRole).toString(),
             QStringLiteral("too few samples (12 of 20)"));
    QCOMPARE(model->index(5, 6).data(Qt::ToolTipRole).toString(),
             QStringLiteral("all 80 samples gated: 80 cold engine"));
    QCOMPARE(model->index(5, 6).data(Qt::ForegroundRole).value<QColor>(), QColor(140, 140, 140));
    QCOMPARE(w->document()->value(3, 0x22), old); // nothing applied by itself

    // A region over two of the three: applied as one change, the third left alone.
    grid->setFocus();
    grid->setCurrentIndex(model->index(2, 1));
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(w->windowHandle(), Qt::Key_Right, Qt::ShiftModifier);
    const int undoBefore = w->undoStack().count();
    f.click(w, "ApplySuggestions");
    QCOMPARE(w->undoStack().count(), undoBefore + 1);
    QCOMPARE(w->document()->value(3, 0x22), suggested);
    QCOMPARE(w->document()->value(3, 0x23), *report.cells[0x23].newValue);
    QCOMPARE(w->document()->value(3, 0x24), uchar(image().at(512 + 0x24)));
    for (int b = 1; b <= 8; ++b)
        if (b != 3)
            QCOMPARE(w->document()->block(b), image().mid((b - 1) * 256, 256));
    QVERIFY(model->index(2, 2).data().toString().endsWith(QStringLiteral(" ✓")));
    QTest::keyClick(w->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->document()->block(3), image().mid(512, 256));

    // Ctrl+A takes every suggestion at once.
    QTest::keyClick(w->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    f.click(w, "ApplySuggestions");
    QCOMPARE(w->document()->block(3), report.suggestedBlock(image().mid(512, 256)));
    // A target set again after the change still corrects the values the recording ran on, so
    // taking the suggestions twice does not correct a cell twice.
    w->suggestions().setTarget(w->suggestions().target());
    QCOMPARE(report.cells[0x22].oldValue, old);
    QCOMPARE(report.cells[0x22].newValue, suggested);
    f.click(w, "ApplySuggestions");
    QVERIFY2(w->status().contains(QStringLiteral("nothing changed")), qPrintable(w->status()));
    QCOMPARE(w->document()->block(3), report.suggestedBlock(image().mid(512, 256)));
    QTest::keyClick(w->windowHandle(), Qt::Key_Z, Qt::ControlModifier);

    // On another block the suggestions are not applied.
    w->showBlock(1);
    f.click(w, "ApplySuggestions");
    QVERIFY(w->status().contains(QStringLiteral("for block 3")));
    QCOMPARE(w->document()->block(1), image().left(256));

    // The report, saved as CSV.
    SuggestionReportView *view = w->suggestions().reportView();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->objectName(), QStringLiteral("SuggestionReport"));
    auto *table = view->findChild<QTableWidget *>(QStringLiteral("SuggestionTable"));
    QCOMPARE(table->rowCount(), 5); // the cells the recording reached
    const QString csv = f.dir.filePath(QStringLiteral("report.csv"));
    f.op.fileAnswers << csv;
    f.click(view, "SaveSuggestionReport");
    QString saved;
    QVERIFY(TextCodec::readFile(csv, saved));
    QCOMPARE(saved, report.csv());
}

void SuggestionWindowTest::targetAfrIsEditedAndKept()
{
    Workshop f;
    MapWorkshop *w = f.open();
    QVERIFY(w);
    f.click(w, "TargetAfr");
    QPointer<TargetAfrDialog> dialog =
        w->findChild<TargetAfrDialog *>(QStringLiteral("TargetAfrDialog"));
    QTRY_VERIFY(dialog && dialog->isVisible());
    auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("TargetAfrGrid"));
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("14.7"));
    QCOMPARE(grid->item(0, 15)->text(), QStringLiteral("12"));
    // A cell that is no ratio keeps the dialog open and says why.
    grid->item(4, 9)->setText(QStringLiteral("x"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("TargetAfrButtons"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QVERIFY(f.op.messages().last().text.contains(QStringLiteral("line 5, ratio 10")));
    grid->item(4, 9)->setText(QStringLiteral("13.1"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    QCOMPARE(w->suggestions().target().at(4, 9), 13.1);
    // Kept for the next run.
    const auto kept =
        TargetAfrTable::parse(openUserSettings()->value("Tuning/TargetAfr").toString());
    QVERIFY(kept);
    QCOMPARE(*kept, w->suggestions().target());
}

QTEST_MAIN(SuggestionWindowTest)
#include "tst_suggestionwindow.moc"
