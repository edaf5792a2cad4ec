#pragma once

#include "common/ui/SatelliteWindow.h"
#include "console/MapChartModel.h"
#include "maps/MapDocument.h"
#include "maps/MapOperations.h"
#include "maps/WorkshopEdits.h"
#include "WorkshopFiles.h"

#include <QUndoStack>

#include <optional>

class MapChartView;
class MapGridModel;
class MapGridView;
class Operator;
class QComboBox;
class QLabel;
class QStackedWidget;
class QTabBar;
class WorkshopSources;
class WorkshopSuggestions;

// The map workshop (MapWorkshop): a map file or the ECU's read as eight 16 x 16 grids ("Block
// 1" .. "Block 8"), edited as in a spreadsheet, changed a region at a time (set, add, scale,
// interpolate, smooth, the other map's values), every change undoable; compared with another
// map (a file, a backup, the ECU's last read) cell by cell; saved as a map file of the same
// format and handed to the maps window's burn. The block's 3D chart is beside its grid; the
// fuel map's grid and chart carry its RPM and load sites. A value typed into a cell and not yet
// confirmed is taken before any action, a block switch or closing. The edits are judged and
// made by WorkshopEdits (core), files opened and saved by WorkshopFiles, the buttons and keys
// laid out by WorkshopButtons; the window binds them to the grid, the chart and the status line.
class MapWorkshop : public SatelliteWindow, private ChartLoadLabels
{
    Q_OBJECT
public:
    struct Folders
    {
        QString backups;
        QString files;
        QString recordings;
    };

    // `sources` outlives the window.
    MapWorkshop(Operator &op, const WorkshopSources &sources, Folders folders, QWidget *mainWindow);
    ~MapWorkshop() override;

    // Opens a map text (from the maps window, or a file's text) as an unsaved document; false
    // (and the reason said) when it does not parse.
    bool openText(const QString &text, const QString &name);
    // The same in place of a document with unsaved changes only when the tuner says so (as
    // Open asks); false when kept or not opened.
    bool openReplacing(const QString &text, const QString &name);
    bool openFile(const QString &path);
    bool saveTo(const QString &path);

    const MapDocument *document() const { return m_edits.document(); }
    int currentBlock() const { return m_block; }
    void showBlock(int block);
    QUndoStack &undoStack() { return m_undo; }
    QString status() const;
    const MapChartModel &chart() const { return m_chart; }

    // The region operations on the grid's selection.
    using Operation = WorkshopEdits::Operation;
    void apply(Operation operation, double amount = 0);
    // The other map of a comparison, from its text; false when it does not parse.
    bool compareWith(const QString &text, const QString &name);
    // `values`' cells in the grid's selection of the shown block, as one undoable change.
    // `given`: the tuner gives them outright, rather than working them out from the block's own.
    void takeValues(const QByteArray &values, bool given, const QString &what);
    // A value typed into a cell and not yet confirmed into the map; false, with the reason in
    // the status line and the cell editor left open, when it is not a cell value.
    bool commitTyping();
    // The fuel map's block has been found or chosen anew: its sites are shown on it.
    void fuelBlockChanged();
    void say(const QString &text, bool problem = false);
    WorkshopSuggestions &suggestions() { return *m_suggestions; }

    // What the buttons and keys do.
    void undo();
    void redo();
    void burn();
    void copyCells();
    void pasteCells();
    // An amount for the grid's selection (nothing when none is selected, the tuner cancels or
    // the amount is no number, said).
    std::optional<double> askAmount(const QString &prompt);
    // A typed value taken, then the tuner's word when unsaved changes would go.
    bool mayReplace();
    void updateCaption();

signals:
    // "Burn to E.C.U.": the map text to burn through the maps window.
    void burnRequested(const QString &text);

protected:
    bool mayClose() override;

private:
    class CellsCommand;
    // The chart's load labels are the grid's column headers.
    QString loadLabel(int loadSite) override { return m_columnSites.value(loadSite - 1); }
    QWidget *buildFuelChooser();
    // An edit's outcome said, and its change made as one undoable step; false when refused.
    bool carryOut(const WorkshopEdits::Outcome &outcome);
    // A change was made or taken back in `block`: these cells show their new values.
    void cellsChanged(int block, const QList<int> &cells);
    std::optional<MapOperations::Selection> selectionOrSay();
    void refreshTabs();
    void refreshSites();
    void refreshChart();
    bool enterTyped(int cell, const QString &text, bool beforeAction);
    bool mayDiscard(const QString &question);

    Operator &m_op;
    const WorkshopSources &m_sources;
    WorkshopFiles m_files;
    WorkshopEdits m_edits;
    int m_block = 1;
    QUndoStack m_undo;
    MapGridModel *m_model;
    MapGridView *m_grid;
    QTabBar *m_tabs;
    QComboBox *m_fuelChooser = nullptr;
    QStackedWidget *m_pages;
    MapChartModel m_chart;
    MapChartView *m_chartView;
    QStringList m_rowSites, m_columnSites; // as the grid's headers show them
    QLabel *m_status;
    WorkshopSuggestions *m_suggestions;
};
