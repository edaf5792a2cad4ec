#include "MapWorkshop.h"

#include "common/Operator.h"
#include "common/TextCodec.h"
#include "console/ui/MapChartView.h"
#include "MapGrid.h"
#include "maps/MapClipboard.h"
#include "OtherMapChooser.h"
#include "transfer/MapDifference.h"
#include "tuning/ui/WorkshopSuggestions.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using MapOperations::side;

namespace {

const QString mapFilter = QStringLiteral("Map files (*.QVM)");

QStringList siteNumbers()
{
    QStringList numbers;
    for (int i = 1; i <= side; ++i)
        numbers << QString::number(i);
    return numbers;
}

// The cells of a selection, as a block's mask.
QBitArray cellsOf(MapOperations::Selection s)
{
    QBitArray cells(MapDocument::cells);
    for (int row = s.top; row <= s.bottom; ++row)
        for (int column = s.left; column <= s.right; ++column)
            cells.setBit(row * MapOperations::side + column);
    return cells;
}

QString cellCount(int n)
{
    return n == 1 ? QStringLiteral("1 cell") : QStringLiteral("%1 cells").arg(n);
}

} // namespace

// One change of a block, undoable: its values before and after, and which cells the tuner had
// given before (an undo takes a given value back).
class MapWorkshop::CellsCommand : public QUndoCommand
{
public:
    CellsCommand(MapWorkshop &workshop, int block, QByteArray before, QByteArray after,
                 QBitArray given, const QString &text)
        : QUndoCommand(text), m_workshop(workshop), m_block(block), m_before(std::move(before)),
          m_after(std::move(after)), m_given(std::move(given)),
          m_givenBefore(workshop.m_document->givenCells(block))
    {
    }
    void redo() override { m_workshop.setBlockValues(m_block, m_after, m_given); }
    void undo() override
    {
        m_workshop.m_document->setGivenCells(m_block, m_givenBefore);
        m_workshop.setBlockValues(m_block, m_before, {});
    }

private:
    MapWorkshop &m_workshop;
    int m_block;
    QByteArray m_before, m_after;
    QBitArray m_given, m_givenBefore;
};

MapWorkshop::MapWorkshop(Operator &op, Sources sources, QWidget *mainWindow)
    : SatelliteWindow(mainWindow, WindowPlacement::programmerWindow), m_op(op),
      m_sources(std::move(sources)), m_model(new MapGridModel(this)),
      m_suggestions(
          new WorkshopSuggestions(*this, op, {m_sources.recordingsFolder, m_sources.sentFuelMap}))
{
    setObjectName(QStringLiteral("MapWorkshop"));
    resize(1180, 720);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("BlockTabs"));
    for (int n = 1; n <= MapDocument::blocks; ++n)
        m_tabs->addTab(QStringLiteral("Block %1").arg(n));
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
    m_grid->setModel(m_suggestions->layerOver(m_model));
    connect(m_model, &MapGridModel::valueTyped, this,
            [this](int cell, const QString &text) { enterTyped(cell, text, false); });
    connect(m_grid, &MapGridView::stepRequested, this,
            [this](int amount) { apply(Operation::Add, amount); });

    m_chartView = new MapChartView(m_chart, this);
    m_chartView->setObjectName(QStringLiteral("BlockChart"));
    m_chart.setLoadLabels([this](int site) { return m_columnSites.value(site - 1); });
    m_chart.setValueRange(0, 255); // every block on one scale

    auto *buttons = new QGridLayout;
    buildButtons(buttons);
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

    addShortcuts();
    connect(&m_undo, &QUndoStack::cleanChanged, this, &MapWorkshop::updateCaption);
    connect(&m_undo, &QUndoStack::indexChanged, this, [this] { refreshTabs(); });
    updateCaption();
    refreshSites();
    say(QStringLiteral("Open a map file, or the map text of the maps window with \"Edit as "
                       "Grid\"."));
}

MapWorkshop::~MapWorkshop()
{
    m_undo.clear(); // its commands refer to this window
}

void MapWorkshop::buildButtons(QGridLayout *grid)
{
    // Every Alt key once.
    const struct
    {
        const char *name, *caption;
        std::function<void()> action;
    } buttons[] = {
        {"OpenMap", "&Open...", [this] { openDialog(); }},
        {"SaveMap", "&Save", [this] { saveDialog(false); }},
        {"SaveMapAs", "Sa&ve As...", [this] { saveDialog(true); }},
        {"CompareMap", "&Compare...", [this] { compareDialog(); }},
        {"TakeOther", "&Take Other's Values", [this] { apply(Operation::TakeOther); }},
        {"BurnMap", "B&urn to E.C.U.", [this] { burn(); }},
        {"SetCells", "S&et...",
         [this] {
             if (const auto v = askAmount(QStringLiteral("Set the selected cells to:")))
                 apply(Operation::Set, *v);
         }},
        {"AddCells", "A&dd...",
         [this] {
             if (const auto v = askAmount(QStringLiteral("Add to the selected cells (a minus "
                                                         "sign subtracts):")))
                 apply(Operation::Add, *v);
         }},
        {"ScaleCells", "Sca&le %...",
         [this] {
             if (const auto v = askAmount(QStringLiteral("Scale the selected cells to this "
                                                         "per cent of their values (105 is 5 % "
                                                         "more):")))
                 apply(Operation::Scale, *v);
         }},
        {"InterpolateAcross", "&Interpolate Across",
         [this] { apply(Operation::InterpolateAcross); }},
        {"InterpolateDown", "Interpolate Do&wn", [this] { apply(Operation::InterpolateDown); }},
        {"InterpolateBoth", "Interpolate &Both", [this] { apply(Operation::InterpolateBoth); }},
        {"SmoothCells", "S&mooth", [this] { apply(Operation::Smooth); }},
        {"UndoCell", "Undo", [this] { undo(); }},
        {"RedoCell", "Redo", [this] { redo(); }},
        {"SuggestFromRecording", "Suggest from &Recording...",
         [this] { m_suggestions->suggestFromRecording(); }},
        {"ApplySuggestions", "&Apply Suggestions", [this] { m_suggestions->applySuggestions(); }},
        {"TargetAfr", "Target A&FR...", [this] { m_suggestions->editTargetAfr(); }},
        {"CloseWorkshop", "E&xit", [this] { close(); }},
    };
    int i = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QLatin1String(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        button->setFocusPolicy(Qt::NoFocus); // the keyboard stays with the grid
        connect(button, &QPushButton::clicked, this, [this, action = b.action] { run(action); });
        grid->addWidget(button, i / 8, i % 8);
        ++i;
    }
}

void MapWorkshop::addShortcuts()
{
    // The desktop's keys, anywhere in the window (the cell editor keeps its own copy, paste
    // and undo while it is open).
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openDialog(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveDialog(false); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveDialog(true); }},
        {QKeySequence::Copy, [this] { copyCells(); }},
        {QKeySequence::Paste, [this] { pasteCells(); }},
        {QKeySequence::Undo, [this] { undo(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); }},
    };
    for (const auto &[key, action] : keys) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this, action = action] { run(action); });
    }
}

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

void MapWorkshop::run(const std::function<void()> &action)
{
    if (commitTyping())
        action();
}

QString MapWorkshop::status() const
{
    return m_status->text();
}

void MapWorkshop::say(const QString &text, bool problem)
{
    m_status->setText(text);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, problem ? QColor(200, 0, 0) : QColor(0, 0, 160));
    m_status->setPalette(palette);
    if (problem)
        m_op.beep();
}

void MapWorkshop::updateCaption()
{
    QString caption = QStringLiteral("Quorvanta Map Workshop");
    if (m_document)
        caption +=
            QStringLiteral("  - ") + m_name + (m_undo.isClean() ? QString() : QStringLiteral("*"));
    setWindowTitle(caption);
}

bool MapWorkshop::openText(const QString &text, const QString &name)
{
    QString error;
    std::optional<MapDocument> document = MapDocument::parse(text, &error);
    if (!document) {
        say(QStringLiteral("%1 cannot be opened: %2.").arg(name, error), true);
        return false;
    }
    m_grid->closeTyping(); // what was typed belonged to the map replaced
    m_undo.clear();
    m_suggestions->forget();
    // A comparison was with the map replaced.
    m_other.reset();
    m_otherName.clear();
    m_grid->forgetSelections();
    m_document = std::move(document);
    m_name = name;
    m_path.clear();
    showBlock(1);
    updateCaption();
    say(QStringLiteral("%1 opened.").arg(name));
    return true;
}

bool MapWorkshop::openReplacing(const QString &text, const QString &name)
{
    return mayReplace() && openText(text, name);
}

bool MapWorkshop::openFile(const QString &path)
{
    QString text, error;
    if (!TextCodec::readFile(path, text, &error)) {
        say(QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), error),
            true);
        return false;
    }
    if (!openText(text, QFileInfo(path).fileName()))
        return false;
    m_path = path;
    return true;
}

bool MapWorkshop::saveTo(const QString &path)
{
    if (!m_document)
        return false;
    QString error;
    if (!TextCodec::writeFile(path, m_document->text(), &error)) {
        say(QStringLiteral("The map could not be saved to %1: %2. The file there is unchanged.")
                .arg(QDir::toNativeSeparators(path), error),
            true);
        return false;
    }
    m_path = path;
    m_name = QFileInfo(path).fileName();
    m_undo.setClean();
    updateCaption();
    say(QStringLiteral("Saved to %1.").arg(QDir::toNativeSeparators(path)));
    return true;
}

void MapWorkshop::undo()
{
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
    block = qBound(1, block, int(MapDocument::blocks));
    const bool another = block != m_block;
    // A value typed into this block goes into this block before another is shown; a text that
    // is no cell value (the status line has said why) is given up.
    if (another && m_document && !commitTyping())
        m_grid->closeTyping();
    if (another)
        m_grid->keepSelection(m_block);
    m_block = block;
    if (m_tabs->currentIndex() != m_block - 1) {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_block - 1);
    }
    m_model->show(document(), m_block, m_other ? &*m_other : nullptr);
    if (another)
        m_grid->restoreSelection(m_block);
    m_pages->setCurrentIndex(m_document ? 1 : 0);
    refreshSites();
    refreshTabs();
    refreshChart();
}

void MapWorkshop::fuelBlockChanged()
{
    refreshSites();
    refreshChart();
}

void MapWorkshop::refreshSites()
{
    const int fuel = m_document ? m_suggestions->fuelBlock() : 1;
    {
        const QSignalBlocker quiet(m_fuelChooser);
        m_fuelChooser->setCurrentIndex(fuel - 1);
    }
    m_fuelChooser->setEnabled(m_document.has_value());
    QStringList rows, columns;
    const bool fuelShown = m_document && m_block == fuel;
    if (fuelShown && m_sources.fuelSites)
        std::tie(rows, columns) = m_sources.fuelSites();
    if (rows.size() != side || columns.size() != side)
        rows = columns = QStringList();
    m_model->setSites(rows, columns);
    m_rowSites = rows.isEmpty() ? siteNumbers() : rows;
    m_columnSites = columns.isEmpty() ? siteNumbers() : columns;
    m_chart.setAxisTitles(fuelShown ? QStringLiteral("RPM") : QStringLiteral("Row"),
                          fuelShown ? QStringLiteral("Load") : QStringLiteral("Column"));
}

void MapWorkshop::refreshChart()
{
    if (m_document)
        m_chart.setGrid(m_document->block(m_block), m_rowSites);
}

void MapWorkshop::refreshTabs()
{
    MapDifference difference;
    if (m_document && m_other)
        difference = MapDifference::between(m_other->blocksOf(), m_document->blocksOf());
    for (int n = 1; n <= MapDocument::blocks; ++n) {
        const int changed = m_other ? difference.blocks[n - 1].changed : 0;
        m_tabs->setTabText(n - 1, changed ? QStringLiteral("Block %1 (%2)").arg(n).arg(changed)
                                          : QStringLiteral("Block %1").arg(n));
    }
}

void MapWorkshop::setBlockValues(int block, const QByteArray &values, const QBitArray &given)
{
    QList<int> changed;
    for (int i = 0; i < MapDocument::cells; ++i)
        if (uchar(values.at(i)) != m_document->value(block, i))
            changed << i;
    m_document->setBlock(block, values, given);
    if (block != m_block) {
        showBlock(block); // an undo shows the block it changes
        return;
    }
    m_model->cellsChanged(changed);
    refreshChart();
}

void MapWorkshop::change(int block, const QByteArray &values, const QBitArray &given,
                         const QString &what, int clamped)
{
    const QByteArray before = m_document->block(block);
    // Values given anew to a block read bad count even where they equal the old ones.
    const bool newlyGiven = m_document->blockReadBad(block) && given.size() == MapDocument::cells &&
                            (given & ~m_document->givenCells(block)).count(true) > 0;
    if (values == before && !newlyGiven) {
        // "+" on 255: the clamp is why nothing changed.
        if (clamped)
            say(QStringLiteral("%1: nothing changed, %2 kept within 0..255.")
                    .arg(what, cellCount(clamped)),
                true);
        else
            say(what + QStringLiteral(": nothing changed."));
        return;
    }
    m_undo.push(new CellsCommand(*this, block, before, values, given, what));
    say(clamped
            ? QStringLiteral("%1; %2 had to be kept within 0..255.").arg(what, cellCount(clamped))
            : what + u'.');
}

std::optional<MapOperations::Selection> MapWorkshop::selectionOrSay()
{
    if (!m_document) {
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
    using namespace MapOperations;
    const std::optional<Selection> selected = selectionOrSay();
    if (!selected)
        return;
    const Selection s = *selected;
    const QByteArray &block = m_document->block(m_block);
    const QString cells = cellCount(s.cells());
    Result result;
    QString what;
    switch (operation) {
    case Operation::Set:
        result = setTo(block, s, amount);
        what = QStringLiteral("Set %1 to %2").arg(cells).arg(cellValue(amount));
        break;
    case Operation::Add:
        result = add(block, s, amount);
        what = QStringLiteral("Added %1 to %2").arg(amount).arg(cells);
        break;
    case Operation::Scale:
        result = scale(block, s, amount);
        what = QStringLiteral("Scaled %1 to %2 %").arg(cells).arg(amount);
        break;
    case Operation::InterpolateAcross:
        result = interpolate(block, s, Direction::Horizontal);
        what = QStringLiteral("Interpolated %1 across").arg(cells);
        break;
    case Operation::InterpolateDown:
        result = interpolate(block, s, Direction::Vertical);
        what = QStringLiteral("Interpolated %1 down").arg(cells);
        break;
    case Operation::InterpolateBoth:
        result = interpolate(block, s, Direction::Both);
        what = QStringLiteral("Interpolated %1 both ways").arg(cells);
        break;
    case Operation::Smooth:
        result = smooth(block, s);
        what = QStringLiteral("Smoothed %1").arg(cells);
        break;
    case Operation::TakeOther:
        if (!m_other) {
            say(QStringLiteral("Compare with another map first: its values are taken."), true);
            return;
        }
        result = take(block, s, m_other->block(m_block));
        what = QStringLiteral("Took %1 from %2").arg(cells, m_otherName);
        break;
    }
    if (!result.refused.isEmpty()) {
        say(result.refused, true);
        return;
    }
    // Set and the other map's values give the selection's values outright (unless the other
    // map's block was read bad too); the rest work them out from the block's own.
    const bool given = operation == Operation::Set ||
                       (operation == Operation::TakeOther && !m_other->blockReadBad(m_block));
    change(m_block, result.values, given ? cellsOf(s) : QBitArray(), what, result.clamped);
}

void MapWorkshop::takeValues(const QByteArray &values, bool given, const QString &what)
{
    const std::optional<MapOperations::Selection> s = selectionOrSay();
    if (!s)
        return;
    const MapOperations::Result result =
        MapOperations::take(m_document->block(m_block), *s, values);
    change(m_block, result.values, given ? cellsOf(*s) : QBitArray(),
           QStringLiteral("%1 (%2)").arg(what, cellCount(result.changed)), result.clamped);
}

bool MapWorkshop::commitTyping()
{
    const std::optional<MapGridView::Typing> typing = m_grid->typing();
    if (!typing)
        return true;
    if (!m_document || !enterTyped(typing->cell, typing->text, true))
        return false;
    m_grid->closeTyping();
    return true;
}

bool MapWorkshop::enterTyped(int cell, const QString &text, bool beforeAction)
{
    const std::optional<int> value = MapOperations::cellValueOf(text);
    if (!value) {
        say(beforeAction
                ? QStringLiteral("\"%1\" typed in row %2, column %3 is not a whole number from 0 "
                                 "to 255: correct it (or Esc to leave the cell as it was), then "
                                 "try again.")
                      .arg(text)
                      .arg(cell / side + 1)
                      .arg(cell % side + 1)
                : QStringLiteral("\"%1\" is not a whole number from 0 to 255: the cell is "
                                 "unchanged.")
                      .arg(text),
            true);
        return false;
    }
    QByteArray values = m_document->block(m_block);
    values[cell] = char(*value);
    change(m_block, values, cellsOf(MapOperations::Selection::cell(cell / side, cell % side)),
           QStringLiteral("Row %1, column %2 set to %3")
               .arg(cell / side + 1)
               .arg(cell % side + 1)
               .arg(*value),
           0);
    return true;
}

void MapWorkshop::copyCells()
{
    const std::optional<MapOperations::Selection> s = selectionOrSay();
    if (!s)
        return;
    QApplication::clipboard()->setText(MapClipboard::copy(m_document->block(m_block), *s));
    say(QStringLiteral("Copied %1.").arg(cellCount(s->cells())));
}

void MapWorkshop::pasteCells()
{
    const std::optional<MapOperations::Selection> s = selectionOrSay();
    if (!s)
        return;
    QString error;
    MapOperations::Selection where;
    const std::optional<QByteArray> pasted =
        MapClipboard::paste(m_document->block(m_block), s->top, s->left,
                            QApplication::clipboard()->text(), &error, &where);
    if (!pasted) {
        say(error + QStringLiteral(" Nothing was changed."), true);
        return;
    }
    change(m_block, *pasted, cellsOf(where),
           QStringLiteral("Pasted at row %1, column %2").arg(s->top + 1).arg(s->left + 1), 0);
}

std::optional<double> MapWorkshop::askAmount(const QString &prompt)
{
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
    if (!commitTyping())
        return false;
    return !m_document || m_undo.isClean() ||
           m_op.question(QStringLiteral("The map has changes that are not saved. ") + question);
}

bool MapWorkshop::mayReplace()
{
    return mayDiscard(QStringLiteral("Open another map without saving them?"));
}

void MapWorkshop::openDialog()
{
    if (!mayReplace())
        return;
    const QString path =
        m_op.openFileName(QStringLiteral("Open Map"), m_sources.fileFolder, mapFilter);
    if (!path.isEmpty())
        openFile(path);
}

void MapWorkshop::saveDialog(bool askName)
{
    if (!m_document) {
        say(QStringLiteral("Open a map first: there is nothing to save."), true);
        return;
    }
    QString path = m_path;
    if (askName || path.isEmpty())
        path = m_op.saveFileName(QStringLiteral("Save Map"), m_sources.fileFolder, mapFilter);
    if (!path.isEmpty())
        saveTo(path);
}

void MapWorkshop::burn()
{
    if (!m_document) {
        say(QStringLiteral("Open a map first: there is nothing to burn."), true);
        return;
    }
    emit burnRequested(m_document->text());
}

bool MapWorkshop::compareWith(const QString &text, const QString &name)
{
    QString error;
    std::optional<MapDocument> other = MapDocument::parse(text, &error);
    if (!other) {
        say(QStringLiteral("%1 cannot be compared: %2.").arg(name, error), true);
        return false;
    }
    m_other = std::move(other);
    m_otherName = name;
    showBlock(m_block);
    const MapDifference difference =
        MapDifference::between(m_other->blocksOf(), m_document->blocksOf());
    QStringList perBlock;
    for (int n = 1; n <= MapDocument::blocks; ++n)
        if (const int changed = difference.blocks[n - 1].changed)
            perBlock << QStringLiteral("block %1: %2").arg(n).arg(changed);
    say(QStringLiteral("Compared with %1: %2 %3%4 (shown in red, this map minus the other).")
            .arg(name, cellCount(difference.changed()),
                 difference.changed() == 1 ? QStringLiteral("differs") : QStringLiteral("differ"))
            .arg(perBlock.isEmpty()
                     ? QString()
                     : QStringLiteral(" (%1)").arg(perBlock.join(QStringLiteral(", ")))));
    return true;
}

void MapWorkshop::compareDialog()
{
    if (!m_document) {
        say(QStringLiteral("Open a map first."), true);
        return;
    }
    QString problem;
    const std::optional<OtherMapChooser::Chosen> other = OtherMapChooser::choose(
        m_op, {m_sources.fileFolder, mapFilter, m_sources.backupFolder, m_sources.lastRead},
        &problem);
    if (other)
        compareWith(other->text, other->name);
    else if (!problem.isEmpty())
        say(problem, true);
}

bool MapWorkshop::mayClose()
{
    return mayDiscard(QStringLiteral("Close the workshop without saving them?"));
}
