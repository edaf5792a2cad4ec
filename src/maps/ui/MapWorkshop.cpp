/*
 * Builds the workshop window and routes every edit through one path. Button, key and grid requests
 * get an Outcome from WorkshopEdits, and carryOut reports it on the status line. When the outcome
 * holds a change, carryOut pushes it as a CellsCommand, whose redo and undo make or take back the
 * change and call cellsChanged, so the grid and chart repaint the same way for an edit, an undo
 * and a redo. showBlock switches blocks: it commits typing, keeps and restores per-block
 * selections, points the model at the block and refreshes headers, tabs and chart. The undo
 * stack's clean state drives the caption, and its index drives the tab texts.
 */
#include "MapWorkshop.h"

#include "common/Operator.h"
#include "console/ui/MapChartView.h"
#include "MapGrid.h"
#include "maps/WorkshopSources.h"
#include "tuning/ui/WorkshopSuggestions.h"
#include "WorkshopButtons.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using MapOperations::side;

namespace {

// Gives "1" up to side as text: the headers and chart labels used when the shown block carries no
// fuel sites.
QStringList siteNumbers()
{
    QStringList numbers;
    for (int i = 1; i <= side; ++i)
        numbers << QString::number(i);
    return numbers;
}

} // namespace

// One change of a block on the undo stack.
class MapWorkshop::CellsCommand : public QUndoCommand
{
public:
    // The command's text is the change's `what`, which undo() and redo() read through undoText and
    // redoText for the status line.
    CellsCommand(MapWorkshop &workshop, WorkshopEdits::Change change)
        : QUndoCommand(change.what), m_workshop(workshop), m_change(std::move(change))
    {
    }
    void redo() override
    {
        // QUndoStack::push calls this at once, so the change is made here and not by the caller.
        // make returns the cells it touched, which cellsChanged repaints, or it shows their block
        // when another is shown.
        m_workshop.cellsChanged(m_change.block, m_workshop.m_edits.make(m_change));
    }
    void undo() override
    {
        // takeBack restores the block's earlier values and returns the touched cells, so the
        // display follows the same route as redo.
        m_workshop.cellsChanged(m_change.block, m_workshop.m_edits.takeBack(m_change));
    }

private:
    // A reference to the window; the destructor clears the stack first, so no command is left
    // holding it.
    MapWorkshop &m_workshop;
    WorkshopEdits::Change m_change;
};

MapWorkshop::MapWorkshop(Operator &op, const WorkshopSources &sources, Folders folders,
                         QWidget *mainWindow)
    : SatelliteWindow(mainWindow, WindowPlacement::programmerWindow), m_op(op), m_sources(sources),
      m_files(*this, op, sources, {folders.backups, folders.files}),
      m_model(new MapGridModel(this)),
      m_suggestions(new WorkshopSuggestions(*this, op, sources, folders.recordings))
{
    setObjectName(QStringLiteral("MapWorkshop"));
    resize(1180, 720);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("BlockTabs"));
    // One tab per block: tab index i stands for block i + 1 everywhere in this window.
    for (int n = 1; n <= MapDocument::blocks; ++n)
        m_tabs->addTab(QStringLiteral("Block %1").arg(n));
    // A tab click first commits any typed value into the block being left. If that value is
    // refused, the tab is put back under a signal blocker, so this handler is not run again, and
    // the shown block stays.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (i == m_block - 1)
            return;
        // The value typed into the block left goes into it first.
        if (!commitTyping()) {
            const QSignalBlocker keep(m_tabs);
            m_tabs->setCurrentIndex(m_block - 1);
            return;
        }
        showBlock(i + 1);
    });

    m_grid = new MapGridView(this);
    // The grid shows the suggestions' layer wrapped over the model, not the model itself.
    m_grid->setModel(m_suggestions->layerOver(m_model));
    // Enter in a cell arrives here with beforeAction false, as an ordinary confirmation rather
    // than one forced ahead of an action.
    connect(m_model, &MapGridModel::valueTyped, this,
            [this](int cell, const QString &text) { enterTyped(cell, text, false); });
    // The grid's "+" and "-" become an Add over the selection, undoable like any other change.
    connect(m_grid, &MapGridView::stepRequested, this,
            [this](int amount) { apply(Operation::Add, amount); });

    m_chartView = new MapChartView(m_chart, this);
    m_chartView->setObjectName(QStringLiteral("BlockChart"));
    // The chart asks this window for load labels, and loadLabel answers with the grid's column
    // headers.
    m_chart.setLoadLabels(this);
    m_chart.setValueRange(0, 255); // every block on one scale

    QGridLayout *buttons = WorkshopButtons::build(*this, m_files);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("WorkshopStatus"));
    m_status->setWordWrap(true);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_chartView);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // Until a map is open the grid's place says how to open one.
    auto *hint = new QLabel(
        QStringLiteral("No map is open.\n\nOpen a map file with \"Open...\" (Ctrl+O), or read "
                       "the E.C.U.'s map in the maps window (\"Save Maps\" on the main window) "
                       "and press \"Edit as Grid\" there."),
        this);
    hint->setObjectName(QStringLiteral("WorkshopHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    // Page 0 is the hint and page 1 the grid with its chart; showBlock picks page 1 only while a
    // document is open.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(hint);
    m_pages->addWidget(splitter);

    auto *blockRow = new QHBoxLayout;
    blockRow->addWidget(m_tabs, 1);
    blockRow->addWidget(buildFuelChooser());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(blockRow);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_status);

    connect(&m_undo, &QUndoStack::cleanChanged, this, &MapWorkshop::updateCaption);
    connect(&m_undo, &QUndoStack::indexChanged, this, [this] { refreshTabs(); });
    // With no document yet, refreshSites shows block 1 in the fuel chooser, disables it and uses
    // numbered headers.
    updateCaption();
    refreshSites();
    say(QStringLiteral("Open a map file, or the map text of the maps window with \"Edit as "
                       "Grid\"."));
}

MapWorkshop::~MapWorkshop()
{
    m_undo.clear(); // its commands refer to this window
    // A cell editor still open takes nothing into a window that is going (the report window
    // closing after this one would move the focus and commit it).
    m_grid->closeTyping();
}

// The combo's index i is block i + 1. Only activated, the tuner's own choice, is connected, so
// refreshSites can move the combo without feeding back into the suggestions.
QWidget *MapWorkshop::buildFuelChooser()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_fuelChooser = new QComboBox(box);
    m_fuelChooser->setObjectName(QStringLiteral("FuelBlock"));
    m_fuelChooser->setToolTip(QStringLiteral("The block that holds the fuel map: its grid and "
                                             "chart show the RPM and load sites"));
    for (int n = 1; n <= MapDocument::blocks; ++n)
        m_fuelChooser->addItem(QStringLiteral("Block %1").arg(n));
    auto *label = new QLabel(QStringLiteral("Fuel ma&p:"), box);
    label->setBuddy(m_fuelChooser);
    row->addWidget(label);
    row->addWidget(m_fuelChooser);
    connect(m_fuelChooser, &QComboBox::activated, this,
            [this](int i) { m_suggestions->chooseFuelBlock(i + 1); });
    return box;
}

QString MapWorkshop::status() const
{
    return m_status->text();
}

// Each call replaces the previous message. Problems are shown in red and beep through the
// operator; other messages are shown in dark blue.
void MapWorkshop::say(const QString &text, bool problem)
{
    m_status->setText(text);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, problem ? QColor(200, 0, 0) : QColor(0, 0, 160));
    m_status->setPalette(palette);
    if (problem)
        m_op.beep();
}

// The star follows the stack's clean index, so undoing back to the saved state removes it again.
void MapWorkshop::updateCaption()
{
    QString caption = QStringLiteral("Quorvanta Map Workshop");
    if (document())
        caption += QStringLiteral("  - ") + m_files.name() +
                   (m_undo.isClean() ? QString() : QStringLiteral("*"));
    setWindowTitle(caption);
}

// Parsing comes first, so a text that does not parse leaves the current document, its history and
// its selections untouched.
bool MapWorkshop::openText(const QString &text, const QString &name)
{
    QString error;
    std::optional<MapDocument> document = MapDocument::parse(text, &error);
    if (!document) {
        say(QStringLiteral("%1 cannot be opened: %2.").arg(name, error), true);
        return false;
    }
    m_grid->closeTyping(); // what was typed belonged to the map replaced
    // The history is dropped before the new document replaces the old one, since each command
    // holds a change to the old document.
    m_undo.clear();
    m_suggestions->forget();
    m_grid->forgetSelections();
    m_edits.open(std::move(*document));
    m_files.opened(name);
    // If block 1 was already shown, `another` is false and no selection is kept or restored; the
    // model, headers, tabs and chart still take the new document.
    showBlock(1);
    updateCaption();
    const QString bad = m_edits.badBlocksNote();
    say(QStringLiteral("%1 opened.").arg(name) + (bad.isEmpty() ? QString() : u' ' + bad));
    return true;
}

// mayReplace commits typing and asks before discarding unsaved changes; when it refuses, nothing
// is parsed.
bool MapWorkshop::openReplacing(const QString &text, const QString &name)
{
    return mayReplace() && openText(text, name);
}

bool MapWorkshop::openFile(const QString &path)
{
    return m_files.openFile(path);
}

bool MapWorkshop::saveTo(const QString &path)
{
    return m_files.saveTo(path);
}

void MapWorkshop::undo()
{
    // The text is read before undoing because afterwards undoText names the command before it; an
    // empty text means the stack has nothing to undo.
    const QString what = m_undo.undoText();
    m_undo.undo();
    say(what.isEmpty() ? QStringLiteral("Nothing to undo.")
                       : QStringLiteral("Undone: %1.").arg(what));
}

void MapWorkshop::redo()
{
    const QString what = m_undo.redoText();
    m_undo.redo();
    say(what.isEmpty() ? QStringLiteral("Nothing to redo.")
                       : QStringLiteral("Redone: %1.").arg(what));
}

void MapWorkshop::showBlock(int block)
{
    // Out-of-range numbers are clamped, so 0 shows block 1 and anything past MapDocument::blocks
    // shows the last block.
    block = qBound(1, block, int(MapDocument::blocks));
    // `another` is false when the shown block is only being refreshed (openText, compareWith);
    // that skips committing typing and moving selections.
    const bool another = block != m_block;
    // A value typed into this block goes into this block before another is shown; a text that
    // is no cell value (the status line has said why) is given up.
    if (another && document() && !commitTyping())
        m_grid->closeTyping();
    // The outgoing block's selection is kept under its own number, before m_block changes.
    if (another)
        m_grid->keepSelection(m_block);
    m_block = block;
    if (m_tabs->currentIndex() != m_block - 1) {
        // The tab moves under a blocker so the tab handler does not call back into this method.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_block - 1);
    }
    m_model->show(document(), m_block, m_edits.other());
    // The selection is restored after the model's show, because show can reset the grid's
    // selection.
    if (another)
        m_grid->restoreSelection(m_block);
    m_pages->setCurrentIndex(document() ? 1 : 0);
    refreshSites();
    refreshTabs();
    // refreshChart runs after refreshSites because it draws with the m_rowSites that refreshSites
    // has just set.
    refreshChart();
}

void MapWorkshop::fuelBlockChanged()
{
    refreshSites();
    refreshChart();
}

void MapWorkshop::refreshSites()
{
    // With no document, the chooser shows block 1 and is disabled.
    const int fuel = document() ? m_suggestions->fuelBlock() : 1;
    {
        // Blocked so that moving the combo to the current fuel block sends no change signals.
        const QSignalBlocker quiet(m_fuelChooser);
        m_fuelChooser->setCurrentIndex(fuel - 1);
    }
    m_fuelChooser->setEnabled(document() != nullptr);
    QStringList rows, columns;
    const bool fuelShown = document() && m_block == fuel;
    if (fuelShown)
        std::tie(rows, columns) = m_sources.fuelSites();
    // Fuel sites count only when both lists have exactly `side` entries. A source giving 15 RPM
    // labels falls back to numbers on both axes.
    if (rows.size() != side || columns.size() != side)
        rows = columns = QStringList();
    m_model->setSites(rows, columns);
    m_rowSites = rows.isEmpty() ? siteNumbers() : rows;
    m_columnSites = columns.isEmpty() ? siteNumbers() : columns;
    // The titles follow fuelShown alone, so the fuel block keeps "RPM" and "Load" even when its
    // sites fell back to numbers.
    m_chart.setAxisTitles(fuelShown ? QStringLiteral("RPM") : QStringLiteral("Row"),
                          fuelShown ? QStringLiteral("Load") : QStringLiteral("Column"));
}

void MapWorkshop::refreshChart()
{
    // Without a document the chart is left as it was.
    if (document())
        m_chart.setGrid(document()->block(m_block), m_rowSites);
}

void MapWorkshop::refreshTabs()
{
    // A missing entry gives an empty tab text through value(). This also runs on each undo index
    // change, so the tab marks follow undo and redo.
    const QStringList texts = m_edits.tabTexts();
    for (int n = 1; n <= MapDocument::blocks; ++n)
        m_tabs->setTabText(n - 1, texts.value(n - 1));
}

void MapWorkshop::cellsChanged(int block, const QList<int> &cells)
{
    // A change in another block shows that block in full, so the cell list is not needed there.
    if (block != m_block) {
        showBlock(block); // an undo shows the block it changes
        return;
    }
    m_model->cellsChanged(cells);
    refreshChart();
}

bool MapWorkshop::carryOut(const WorkshopEdits::Outcome &outcome)
{
    // push runs the command's redo, so the change is made here. The note below is read afterwards,
    // so it counts the cells this change has just given.
    if (outcome.change)
        m_undo.push(new CellsCommand(*this, *outcome.change));
    // A change in a block read bad says how many of its cells are still to give.
    const QString bad = outcome.change ? m_edits.badBlocksNote(outcome.change->block) : QString();
    say(outcome.said + (bad.isEmpty() ? QString() : u' ' + bad), outcome.problem);
    // A problem that was not refused still returns true: it only colours the message.
    return !outcome.refused;
}

// Both failures are reported as problems (red, with a beep) and return nothing; callers take
// nothing as a signal to stop.
std::optional<MapOperations::Selection> MapWorkshop::selectionOrSay()
{
    if (!document()) {
        say(QStringLiteral("Open a map first."), true);
        return std::nullopt;
    }
    const std::optional<MapOperations::Selection> s = m_grid->selection();
    if (!s)
        say(QStringLiteral("No cell of block %1 is selected: select the cells first (click, "
                           "Shift+arrows, Ctrl+A).")
                .arg(m_block),
            true);
    return s;
}

void MapWorkshop::apply(Operation operation, double amount)
{
    if (const std::optional<MapOperations::Selection> s = selectionOrSay())
        carryOut(m_edits.operate(m_block, *s, operation, amount));
}

void MapWorkshop::takeValues(const QByteArray &values, bool given, const QString &what)
{
    if (const std::optional<MapOperations::Selection> s = selectionOrSay())
        carryOut(m_edits.take(m_block, *s, values, given, what));
}

// With no open editor there is nothing to commit. The editor closes only after the edits accept
// the value; beforeAction true tells them the value is taken ahead of another action.
bool MapWorkshop::commitTyping()
{
    const std::optional<MapGridView::Typing> typing = m_grid->typing();
    if (!typing)
        return true;
    if (!document() || !enterTyped(typing->cell, typing->text, true))
        return false;
    m_grid->closeTyping();
    return true;
}

bool MapWorkshop::enterTyped(int cell, const QString &text, bool beforeAction)
{
    // A typed value always goes into the shown block; `cell` is the grid's index 0..255.
    return carryOut(m_edits.typed(m_block, cell, text, beforeAction));
}

void MapWorkshop::copyCells()
{
    const std::optional<MapOperations::Selection> s = selectionOrSay();
    if (!s)
        return;
    // The cells' origin goes with their text: a paste after this window has closed, or in
    // another of the program's windows, gives no more anew than one here.
    auto *data = new QMimeData;
    data->setText(m_edits.copy(m_block, *s));
    data->setData(MapClipboard::originFormat, m_edits.copiedOrigin());
    QApplication::clipboard()->setMimeData(data);
    say(QStringLiteral("Copied %1.").arg(WorkshopEdits::cellCount(s->cells())));
}

void MapWorkshop::pasteCells()
{
    if (const std::optional<MapOperations::Selection> s = selectionOrSay()) {
        // With no clipboard data, empty text and an empty origin are passed on, and paste decides
        // what that means.
        const QMimeData *data = QApplication::clipboard()->mimeData();
        carryOut(m_edits.paste(m_block, *s, data ? data->text() : QString(),
                               data ? data->data(MapClipboard::originFormat) : QByteArray()));
    }
}

std::optional<double> MapWorkshop::askAmount(const QString &prompt)
{
    // The selection is checked before prompting, so the tuner is never asked for an amount that
    // could not be used. A cancelled or blank answer returns nothing without a message.
    if (!selectionOrSay())
        return std::nullopt;
    const std::optional<QString> answer = m_op.inputBox(prompt, QStringLiteral("Map Workshop"));
    if (!answer || answer->trimmed().isEmpty())
        return std::nullopt;
    QString error;
    const std::optional<double> amount = MapOperations::amountOf(*answer, &error);
    if (!amount)
        say(error + QStringLiteral(": nothing was changed."), true);
    return amount;
}

bool MapWorkshop::mayDiscard(const QString &question)
{
    // Typing is committed first so its value counts as a change; a refused value stops the
    // replacing or closing.
    if (!commitTyping())
        return false;
    // No question is asked when no document is open or the stack is clean.
    return !document() || m_undo.isClean() ||
           m_op.question(QStringLiteral("The map has changes that are not saved. ") + question);
}

bool MapWorkshop::mayReplace()
{
    return mayDiscard(QStringLiteral("Open another map without saving them?"));
}

void MapWorkshop::burn()
{
    if (!document()) {
        say(QStringLiteral("Open a map first: there is nothing to burn."), true);
        return;
    }
    // The text sent is the document's text as it stands, saved or not.
    emit burnRequested(document()->text());
}

bool MapWorkshop::compareWith(const QString &text, const QString &name)
{
    const WorkshopEdits::Outcome compared = m_edits.compareWith(text, name);
    if (!compared.refused)
        showBlock(m_block);
    say(compared.said, compared.problem);
    return !compared.refused;
}

bool MapWorkshop::mayClose()
{
    return mayDiscard(QStringLiteral("Close the workshop without saving them?"));
}
