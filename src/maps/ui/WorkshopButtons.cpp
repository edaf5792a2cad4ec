/*
 * Builds the workshop's button grid and its window-wide shortcuts. Every table button and every
 * shortcut runs through run, which commits any typed cell value first and drops the action when
 * that value is refused. Buttons fill eight columns in table order. The suggestion-layer toggle is
 * added apart, outside run, and its checked state follows the layer's signal.
 */
#include "WorkshopButtons.h"

#include "MapWorkshop.h"
#include "tuning/ui/WorkshopSuggestions.h"
#include "WorkshopFiles.h"

#include <QGridLayout>
#include <QPushButton>
#include <QShortcut>

#include <functional>

namespace WorkshopButtons {

namespace {

// A value the edits refuse leaves the action undone, with the reason already on the status line.
void run(MapWorkshop &workshop, const std::function<void()> &action)
{
    if (workshop.commitTyping())
        action();
}

} // namespace

QGridLayout *build(MapWorkshop &w, WorkshopFiles &files)
{
    using Operation = MapWorkshop::Operation;
    // A cancelled, blank or unparseable amount applies nothing.
    const auto askAndApply = [&w](Operation operation, const QString &prompt) {
        if (const auto v = w.askAmount(prompt))
            w.apply(operation, *v);
    };
    WorkshopSuggestions &suggestions = w.suggestions();
    const struct
    {
        const char *name, *caption;
        std::function<void()> action;
    } buttons[] = {
        {"OpenMap", "&Open...", [&files] { files.openDialog(); }},
        {"SaveMap", "&Save", [&files] { files.saveDialog(false); }},
        {"SaveMapAs", "Sa&ve As...", [&files] { files.saveDialog(true); }},
        {"CompareMap", "&Compare...", [&files] { files.compareDialog(); }},
        {"TakeOther", "&Take Other's Values", [&w] { w.apply(Operation::TakeOther); }},
        {"BurnMap", "B&urn to E.C.U.", [&w] { w.burn(); }},
        {"SetCells", "S&et...",
         [=] { askAndApply(Operation::Set, QStringLiteral("Set the selected cells to:")); }},
        {"AddCells", "A&dd...",
         [=] {
             askAndApply(Operation::Add, QStringLiteral("Add to the selected cells (a minus "
                                                        "sign subtracts):"));
         }},
        {"ScaleCells", "Sca&le %...",
         [=] {
             askAndApply(Operation::Scale, QStringLiteral("Scale the selected cells to this "
                                                          "per cent of their values (105 is 5 % "
                                                          "more):"));
         }},
        {"InterpolateAcross", "&Interpolate Across",
         [&w] { w.apply(Operation::InterpolateAcross); }},
        {"InterpolateDown", "Interpolate Do&wn", [&w] { w.apply(Operation::InterpolateDown); }},
        {"InterpolateBoth", "Interpolate &Both", [&w] { w.apply(Operation::InterpolateBoth); }},
        {"SmoothCells", "S&mooth", [&w] { w.apply(Operation::Smooth); }},
        {"UndoCell", "Undo", [&w] { w.undo(); }},
        {"RedoCell", "Redo", [&w] { w.redo(); }},
        {"SuggestFromRecording", "Suggest from &Recording...",
         [&suggestions] { suggestions.suggestFromRecording(); }},
        {"ApplySuggestions", "&Apply Suggestions",
         [&suggestions] { suggestions.applySuggestions(); }},
        {"TargetAfr", "Target A&FR...", [&suggestions] { suggestions.editTargetAfr(); }},
        {"SuggestionOptions", "Suggestion Optio&ns...",
         [&suggestions] { suggestions.editOptions(); }},
        {"ShowSuggestionReport", "Suggestion Report...",
         [&suggestions] { suggestions.showReport(); }},
        {"CloseWorkshop", "E&xit", [&w] { w.close(); }},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(3); // eight buttons abreast on a 1024-pixel screen
    int i = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QLatin1String(b.caption), &w);
        button->setObjectName(QLatin1String(b.name));
        button->setFocusPolicy(Qt::NoFocus); // the keyboard stays with the grid
        QObject::connect(button, &QPushButton::clicked, &w,
                         [&w, action = b.action] { run(w, action); });
        // For example, the 21 buttons fill rows 0 and 1, and the last five (indices 16..20) take
        // columns 0..4 of row 2.
        grid->addWidget(button, i / 8, i % 8);
        ++i;
    }
    // Showing or hiding the layer changes no value: it leaves what is being typed alone.
    auto *layer = new QPushButton(QStringLiteral("Show Su&ggestions"), &w);
    layer->setObjectName(QStringLiteral("ShowSuggestions"));
    layer->setToolTip(QStringLiteral("Ctrl+G"));
    layer->setFocusPolicy(Qt::NoFocus);
    layer->setCheckable(true);
    layer->setChecked(suggestions.layerShown());
    QObject::connect(layer, &QPushButton::clicked, &suggestions,
                     [&suggestions] { suggestions.toggleLayer(); });
    // The check mark also follows toggles made with Ctrl+G.
    QObject::connect(&suggestions, &WorkshopSuggestions::layerShownChanged, layer,
                     &QPushButton::setChecked);
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), &w), &QShortcut::activated,
                     &suggestions, [&suggestions] { suggestions.toggleLayer(); });
    // In the last column, whose buttons are as wide: the window keeps to a small screen.
    grid->addWidget(layer, grid->rowCount() - 1, 7);

    // The desktop's keys, anywhere in the window (the cell editor keeps its own copy, paste
    // and undo while it is open).
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), [&files] { files.openDialog(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S), [&files] { files.saveDialog(false); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [&files] { files.saveDialog(true); }},
        {QKeySequence::Copy, [&w] { w.copyCells(); }},
        {QKeySequence::Paste, [&w] { w.pasteCells(); }},
        {QKeySequence::Undo, [&w] { w.undo(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), [&w] { w.redo(); }},
    };
    for (const auto &[key, action] : keys) {
        auto *shortcut = new QShortcut(key, &w);
        // Shortcuts go through run as well, so for example Ctrl+S commits a typed value before
        // saving.
        QObject::connect(shortcut, &QShortcut::activated, &w,
                         [&w, action = action] { run(w, action); });
    }
    return grid;
}

} // namespace WorkshopButtons
