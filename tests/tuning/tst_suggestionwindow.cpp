// Fuel suggestions in the map workshop as a tuner uses them, on a real display: a recording
// chosen, the fuel block found from the map the ECU sent, the layer on the grid (old → new,
// the other cells' values greyed with the reason), a region applied as one undoable change and
// nothing outside it, the target table edited and kept, the report saved as CSV; the options
// dialog, the layer hidden and shown, recordings of two engines refused, typing undisturbed
// while a reading finishes.
#include "common/UserSettings.h"
#include "maps/ui/MapGrid.h"
#include "SuggestionWorkshop.h"
#include "tuning/ui/SuggestionOptionsDialog.h"
#include "tuning/ui/SuggestionReportView.h"
#include "tuning/ui/TargetAfrDialog.h"
#include "tuning/ui/WorkshopSuggestions.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

using namespace SuggestionWorkshop;

class SuggestionWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Each test from the defaults: no target table, no options kept by a test before.
    void init() { openUserSettings()->remove(QStringLiteral("Tuning")); }
    void suggestApplyUndoAndReport();
    void targetAfrIsEditedAndKept();
    void optionsChangeTheResultAndAreKept();
    void layerHiddenAndShown();
    void typingWhileAReadingFinishes_data();
    void typingWhileAReadingFinishes();
};

void SuggestionWindowTest::suggestApplyUndoAndReport()
{
    SuggestionFixture f;
    // The ECU sent its fuel map for "T" in this session.
    f.session().connectLink();
    f.line.feed(screenBytes(87, 'A', 'z', sentFuelMap()));
    QTRY_VERIFY_WITH_TIMEOUT(!f.receiver().mapBlock().isEmpty(), patientMs);
    MapWorkshop *w = f.open();
    QVERIFY(w);
    const QString map = f.dir.filePath(QStringLiteral("car.QVM"));
    TextCodec::writeFile(
        map, SafeBurn::mapFileText(QDateTime(QDate(2026, 12, 13), QTime(9, 0)), {}, image()));
    QVERIFY(w->openFile(map));
    QCOMPARE(w->suggestions().fuelBlock(), 3);

    // Three cells run 10 % lean, one cold; a cell with too few samples.
    f.op.fileAnswers << f.leanRun();
    f.op.questionAnswers << false; // no other recording
    f.op.choiceAnswers << 0;       // the block offered first
    f.click(w, "SuggestFromRecording");
    QCOMPARE(f.op.lastItems.first(), QStringLiteral("Block 3 (the fuel map the E.C.U. sent)"));
    QTRY_VERIFY_WITH_TIMEOUT(w->suggestions().report().has_value(), patientMs);
    const SuggestionReport &report = *w->suggestions().report();
    QCOMPARE(w->currentBlock(), 3);
    QCOMPARE(report.suggestions(), 3);
    // The report beside the workshop, which keeps the keyboard.
    QCOMPARE(QApplication::activeWindow(), w);

    // The layer: old → new with the change, the others' values greyed with the reason.
    auto *grid = w->findChild<MapGridView *>(QStringLiteral("MapGrid"));
    const QAbstractItemModel *model = grid->model();
    const int old = 80 + 0x22 / 3;
    const int suggested = int(std::lround(old * 1.1));
    QCOMPARE(model->index(2, 2).data().toString(),
             QStringLiteral("%1 → %2\n+%3 %")
                 .arg(old)
                 .arg(suggested)
                 .arg(100.0 * (suggested - old) / old, 0, 'f', 1));
    QCOMPARE(model->index(5, 5).data().toString(), QString::number(80 + 0x55 / 3));
    QCOMPARE(model->index(5, 5).data(Qt::ToolTipRole).toString(),
             QStringLiteral("too few samples (12 of 20)"));
    QCOMPARE(model->index(5, 6).data(Qt::ToolTipRole).toString(),
             QStringLiteral("all 80 samples gated: 80 cold engine"));
    QCOMPARE(model->index(5, 6).data(Qt::ForegroundRole).value<QColor>(), QColor(110, 110, 110));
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

    // The report, opened by the tuner, saved as CSV.
    SuggestionReportView *view = w->suggestions().reportView();
    QVERIFY(view && !view->isVisible());
    f.click(w, "ShowSuggestionReport");
    QVERIFY(view->isVisible());
    QCOMPARE(view->objectName(), QStringLiteral("SuggestionReport"));
    auto *table = view->findChild<QTableWidget *>(QStringLiteral("SuggestionTable"));
    QCOMPARE(table->rowCount(), 5); // the cells the recording reached
    // The sites by their labels, as the E.C.U. that made the recording names them.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1500 (3)"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("23 Hg (3)"));
    QVERIFY(view->findChild<QLabel *>(QStringLiteral("SuggestionSummary"))
                ->text()
                .contains(QStringLiteral("13psi: 11.7")));
    const QString csv = f.dir.filePath(QStringLiteral("report.csv"));
    f.op.fileAnswers << csv;
    f.click(view, "SaveSuggestionReport");
    QString saved;
    QVERIFY(TextCodec::readFile(csv, saved));
    QCOMPARE(saved, report.csv());

    // Another map opened: the suggestions and their report were for the one before.
    QVERIFY(w->openFile(map));
    QVERIFY(!w->suggestions().report());
    QVERIFY(!view->isVisible());
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(model->index(2, 2).data().toString(), QString::number(uchar(image().at(0x22))));
}

void SuggestionWindowTest::targetAfrIsEditedAndKept()
{
    // A table kept by an earlier version that is exactly its standard (14.7 over the lower half
    // of the load sites, whatever the E.C.U.) is taken as today's standard.
    QString former;
    for (int row = 0; row < 16; ++row) {
        QStringList line;
        for (int column = 0; column < 16; ++column)
            line << QString::number(
                std::round((column < 8 ? 14.7 : 14.7 - (14.7 - 12.0) * (column - 7) / 8) * 100) /
                100);
        former += line.join(u',') + u'\n';
    }
    openUserSettings()->setValue("Tuning/TargetAfr", former);
    SuggestionFixture f;
    MapWorkshop *w = f.openMap();
    QVERIFY(w);
    QVERIFY(!w->suggestions().target()); // the standard
    const auto openDialog = [&]() -> TargetAfrDialog * {
        f.click(w, "TargetAfr");
        return f.shown<TargetAfrDialog>(w);
    };
    QPointer<TargetAfrDialog> dialog = openDialog();
    QVERIFY(dialog);
    auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("TargetAfrGrid"));
    // No E.C.U. said which one it is: the richest standard of every E.C.U., sites by number.
    QCOMPARE(grid->horizontalHeaderItem(15)->text(), QStringLiteral("16"));
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("14.7"));
    QCOMPARE(grid->item(0, 15)->text(), QStringLiteral("11.5"));
    QVERIFY(dialog->standard());
    // A cell that is no ratio keeps the dialog open and says why.
    grid->item(4, 9)->setText(QStringLiteral("x"));
    QVERIFY(!dialog->standard());
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("TargetAfrButtons"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QVERIFY(f.op.messages().last().text.contains(QStringLiteral("line 5, ratio 10")));
    grid->item(4, 9)->setText(QStringLiteral("13.1"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), patientMs);
    QCOMPARE(w->suggestions().target()->at(4, 9), 13.1);
    // Kept for the next run.
    const auto kept =
        TargetAfrTable::parse(openUserSettings()->value("Tuning/TargetAfr").toString());
    QVERIFY(kept);
    QCOMPARE(*kept, *w->suggestions().target());

    // After a recording of E.C.U. A with MAP sensor 0, the dialog heads its sites by their
    // labels; "Standard" goes back to targets that follow each recording's own sites.
    w->suggestions().suggestFrom({f.leanRun()}, 3);
    QTRY_VERIFY_WITH_TIMEOUT(w->suggestions().report().has_value(), patientMs);
    dialog = openDialog();
    QVERIFY(dialog);
    grid = dialog->findChild<QTableWidget *>(QStringLiteral("TargetAfrGrid"));
    QCOMPARE(grid->horizontalHeaderItem(15)->text(), QStringLiteral("13psi"));
    QCOMPARE(grid->verticalHeaderItem(8)->text(), QStringLiteral("4500"));
    QCOMPARE(grid->item(4, 9)->text(), QStringLiteral("13.1")); // the tuner's own
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("TargetAfrStandard")),
                      Qt::LeftButton);
    QCOMPARE(grid->item(0, 15)->text(), QStringLiteral("11.7"));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("TargetAfrNote"))
                ->text()
                .contains(QStringLiteral("E.C.U. A, MAP sensor 0")));
    buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("TargetAfrButtons"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), patientMs);
    QVERIFY(!w->suggestions().target());
    QCOMPARE(openUserSettings()->value("Tuning/TargetAfr").toString(), QStringLiteral("standard"));
    QCOMPARE(w->suggestions().report()->cell(0, 15).target, 11.7);
}

void SuggestionWindowTest::optionsChangeTheResultAndAreKept()
{
    SuggestionFixture f;
    MapWorkshop *w = f.openMap();
    QVERIFY(w);
    w->suggestions().suggestFrom({f.leanRun()}, 3);
    QTRY_VERIFY_WITH_TIMEOUT(w->suggestions().report().has_value(), patientMs);
    QVERIFY(!w->suggestions().report()->cell(5, 5).newValue); // 12 samples of 20

    const auto openDialog = [&]() -> SuggestionOptionsDialog * {
        f.click(w, "SuggestionOptions");
        return f.shown<SuggestionOptionsDialog>(w);
    };
    QPointer<SuggestionOptionsDialog> dialog = openDialog();
    QVERIFY(dialog);
    // Every option has its field.
    for (const SuggestionOptions::Field &field : SuggestionOptions::fields())
        QVERIFY2(dialog->findChild<QDoubleSpinBox *>(field.key), qPrintable(field.key));
    const auto type = [&](const char *key, const char *text) {
        auto *box = dialog->findChild<QDoubleSpinBox *>(QLatin1String(key));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box->findChild<QLineEdit *>(), QLatin1String(text));
        QTest::keyClick(box, Qt::Key_Tab);
    };
    auto *buttons =
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("SuggestionOptionsButtons"));
    // Sensor ends the wrong way round: said, and the dialog stays.
    type("rich-end", "21");
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QVERIFY(f.op.messages().last().text.contains(QStringLiteral("rich end (21) must lie below")));
    type("rich-end", "10");
    type("min-samples", "10");
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), patientMs);
    QCOMPARE(w->suggestions().options().minSamples, 10);
    // The suggestions made again with the options: 12 samples are enough now.
    QVERIFY(w->suggestions().report()->cell(5, 5).newValue);
    QCOMPARE(w->suggestions().report()->cell(5, 5).samples, 12);

    // Kept for the next run, shown when the dialog opens again; "Defaults" puts them back.
    QCOMPARE(SuggestionOptions::load(*openUserSettings()).minSamples, 10);
    dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QDoubleSpinBox *>(QStringLiteral("min-samples"))->value(), 10);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("SuggestionOptionsDefaults")),
                      Qt::LeftButton);
    QCOMPARE(dialog->options(), SuggestionOptions());
    dialog->reject();
}

void SuggestionWindowTest::layerHiddenAndShown()
{
    SuggestionFixture f;
    MapWorkshop *w = f.openMap();
    QVERIFY(w);
    w->showBlock(3);
    w->suggestions().suggestFrom({f.leanRun()}, 3);
    QTRY_VERIFY_WITH_TIMEOUT(w->suggestions().report().has_value(), patientMs);
    const QAbstractItemModel *model =
        w->findChild<MapGridView *>(QStringLiteral("MapGrid"))->model();
    auto *button = w->findChild<QPushButton *>(QStringLiteral("ShowSuggestions"));
    const QString value = QString::number(80 + 0x22 / 3);
    QVERIFY(model->index(2, 2).data().toString().startsWith(value + QStringLiteral(" → ")));
    QVERIFY(button->isChecked());
    // Ctrl+G hides it: the grid as it is; the button shows it again.
    QTest::keyClick(w->windowHandle(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(model->index(2, 2).data().toString(), value);
    QCOMPARE(model->index(2, 2).data(Qt::BackgroundRole).value<QColor>(),
             MapGridModel::heat(value.toInt()));
    QVERIFY(!button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(model->index(2, 2).data().toString().startsWith(value + QStringLiteral(" → ")));
    QVERIFY(button->isChecked());

    // While other recordings are read, the suggestions before them are gone: nothing of them
    // is applied, nor laid over the grid.
    w->suggestions().suggestFrom({f.leanRun()}, 3);
    QCOMPARE(model->index(2, 2).data().toString(), value);
    f.click(w, "ApplySuggestions"); // before the reading's end can be delivered
    QVERIFY2(w->status().contains(QStringLiteral("nothing to apply")), qPrintable(w->status()));
    QCOMPARE(w->document()->block(3), image().mid(512, 256));
    QTRY_VERIFY_WITH_TIMEOUT(w->suggestions().report().has_value(), patientMs);

    // Recordings of two engines are refused by name, and nothing is laid over the grid.
    const QString typeB =
        f.file("typeB.csv", SyntheticRecording::csv({{Stretch::Good, 0x22}}, 100, 0,
                                                    [](int) { return 13.0; }, 50, 42, {{"B", 2}}));
    w->suggestions().suggestFrom({f.leanRun(), typeB}, 3);
    QTRY_VERIFY_WITH_TIMEOUT(w->status().contains(QStringLiteral("Nothing was suggested")),
                             patientMs);
    QVERIFY2(w->status().contains(QStringLiteral("run.csv and typeB.csv were recorded on different "
                                                 "setups (E.C.U. A against B; MAP sensor 0 "
                                                 "against 2)")),
             qPrintable(w->status()));
    QVERIFY(!w->suggestions().report());
    QCOMPARE(model->index(2, 2).data().toString(), value);
}

void SuggestionWindowTest::typingWhileAReadingFinishes_data()
{
    QTest::addColumn<int>("block");
    QTest::newRow("in another block") << 1;
    QTest::newRow("in the block suggested for") << 3;
}

void SuggestionWindowTest::typingWhileAReadingFinishes()
{
    QFETCH(int, block);
    SuggestionFixture f;
    MapWorkshop *w = f.openMap();
    QVERIFY(w);
    // The report of an earlier reading is open beside the workshop.
    QSignalSpy suggested(&w->suggestions(), &WorkshopSuggestions::suggested);
    w->suggestions().suggestFrom({f.leanRun()}, 3);
    QTRY_COMPARE_WITH_TIMEOUT(suggested.count(), 1, patientMs);
    f.click(w, "ShowSuggestionReport");
    SuggestionReportView *view = w->suggestions().reportView();
    QVERIFY(QTest::qWaitForWindowActive(view, patientMs));
    auto *table = view->findChild<QTableWidget *>(QStringLiteral("SuggestionTable"));
    QCOMPARE(table->rowCount(), 5);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w, patientMs));

    w->showBlock(block);
    auto *grid = w->findChild<MapGridView *>(QStringLiteral("MapGrid"));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(4, 4));
    for (const char key : {'1', '2', '3'})
        QTest::keyClick(w->windowHandle(), key);
    QCOMPARE(grid->typing()->text, QStringLiteral("123"));
    QWidget *editor = QApplication::focusWidget();

    // Another reading starts and ends while the cell editor is open.
    const QString two =
        f.file("two.csv", SyntheticRecording::csv({{Stretch::Good, 0x66}, {Stretch::Good, 0x67}},
                                                  100, 0.05, [](int) { return 13.5; }));
    w->suggestions().suggestFrom({two}, 3);
    QTRY_COMPARE_WITH_TIMEOUT(suggested.count(), 2, patientMs);
    QCOMPARE(w->currentBlock(), block);
    QVERIFY(grid->typing());
    QCOMPARE(grid->typing()->text, QStringLiteral("123"));
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(QApplication::activeWindow(), w);
    QCOMPARE(w->document()->block(block), image().mid((block - 1) * 256, 256));
    // The open report changed in place.
    QVERIFY(view->isVisible());
    QCOMPARE(table->rowCount(), 2);

    // Enter takes the value where it was typed, and only there.
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);
    QByteArray expected = image().mid((block - 1) * 256, 256);
    expected[0x44] = char(123);
    QCOMPARE(w->document()->block(block), expected);
}

QTEST_MAIN(SuggestionWindowTest)
#include "tst_suggestionwindow.moc"
