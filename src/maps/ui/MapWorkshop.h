#pragma once

#include "common/ui/SatelliteWindow.h"
#include "console/MapChartModel.h"
#include "maps/MapDocument.h"
#include "maps/MapOperations.h"

#include <QUndoStack>

#include <functional>
#include <optional>

class MapChartView;
class MapGridModel;
class MapGridView;
class Operator;
class QLabel;
class QTabBar;
class WorkshopSuggestions;

// The map workshop (MapWorkshop): a map file or the ECU's read as eight 16 x 16 grids ("Block
// 1" .. "Block 8"), edited as in a spreadsheet, changed a region at a time (set, add, scale,
// interpolate, smooth, the other map's values), every change undoable; compared with another
// map (a file, a backup, the ECU's last read) cell by cell; saved as a map file of the same
// format and handed to the maps window's burn. The block's 3D chart is beside its grid.
class MapWorkshop : public SatelliteWindow
{
    Q_OBJECT
public:
    struct Sources
    {
        QString backupFolder;
        // The map text of the ECU's last read in this run, or an empty text.
        std::function<QString()> lastRead;
        QString fileFolder;
        // The fuel map the ECU sent for "T" in this session (its map block text), if any.
        std::function<QString()> sentFuelMap;
        QString recordingsFolder;
    };

    MapWorkshop(Operator &op, Sources sources, QWidget *mainWindow);
    ~MapWorkshop() override;

    // Opens a map text (from the maps window, or a file's text) as an unsaved document; false
    // (and the reason said) when it does not parse.
    bool openText(const QString &text, const QString &name);
    bool openFile(const QString &path);
    bool saveTo(const QString &path);

    const MapDocument *document() const { return m_document ? &*m_document : nullptr; }
    int currentBlock() const { return m_block; }
    void showBlock(int block);
    QUndoStack &undoStack() { return m_undo; }
    QString status() const;

    // The region operations on the grid's selection.
    enum class Operation {
        Set,
        Add,
        Scale,
        InterpolateAcross,
        InterpolateDown,
        InterpolateBoth,
        Smooth,
        TakeOther
    };
    void apply(Operation operation, double amount = 0);
    // The other map of a comparison, from its text; false when it does not parse.
    bool compareWith(const QString &text, const QString &name);
    // `values`' cells in the grid's selection of the shown block, as one undoable change.
    void takeValues(const QByteArray &values, const QString &what);
    void say(const QString &text, bool problem = false);
    WorkshopSuggestions &suggestions() { return *m_suggestions; }

signals:
    // "Burn to E.C.U.": the map text to burn through the maps window.
    void burnRequested(const QString &text);

protected:
    bool mayClose() override;

private:
    class CellsCommand;
    void buildButtons(class QGridLayout *grid);
    void setBlockValues(int block, const QByteArray &values);
    void change(int block, const QByteArray &values, const QString &what, int clamped);
    void refreshTabs();
    void refreshChart();
    void typed(int cell, const QString &text);
    void copyCells();
    void pasteCells();
    void openDialog();
    void saveDialog(bool askName);
    void compareDialog();
    std::optional<double> askAmount(const QString &prompt);
    void updateCaption();

    Operator &m_op;
    Sources m_sources;
    std::optional<MapDocument> m_document;
    std::optional<MapDocument> m_other;
    QString m_path;
    QString m_name;
    QString m_otherName;
    int m_block = 1;
    QUndoStack m_undo;
    MapGridModel *m_model;
    MapGridView *m_grid;
    QTabBar *m_tabs;
    MapChartModel m_chart;
    MapChartView *m_chartView;
    QLabel *m_status;
    WorkshopSuggestions *m_suggestions;
};
