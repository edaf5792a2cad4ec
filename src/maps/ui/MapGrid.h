#pragma once

#include "maps/MapDocument.h"
#include "maps/MapOperations.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>

#include <optional>

// One block of a map document as a 16 x 16 table: each cell its value on a cool-to-hot colour,
// the number readable on it; with a map to compare, the cells that differ in dark red with the
// signed difference (this map's value minus the other's) under the value. The headers show
// the sites given (the fuel map's RPM and load labels), else 1..16. Edits are not made here:
// they are asked for (the workshop makes them undoable).
class MapGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Another block, or another map to compare, of the same document keeps the grid's selection;
    // a document shown first or no longer shown resets it.
    void show(const MapDocument *document, int block, const MapDocument *other);
    int block() const { return m_block; }
    // The row and column labels (empty: 1..16).
    void setSites(const QStringList &rows, const QStringList &columns);
    // Cells whose values changed (by index 0..255): only they are repainted.
    void cellsChanged(const QList<int> &cells);
    void allChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The colour of a value from 0 (cool blue) to 255 (hot red).
    static QColor heat(int value);

signals:
    // The operator typed a value into a cell (text as typed).
    void valueTyped(int cell, const QString &text);

private:
    const MapDocument *m_document = nullptr;
    const MapDocument *m_other = nullptr;
    int m_block = 1;
    QStringList m_rowSites, m_columnSites;
};

// The grid of the map workshop (MapGrid): spreadsheet keys (arrows, Shift+arrows to select, a
// number and Enter, "+" and "-" one step), mouse selection. Each block keeps its own selection
// while another is shown.
class MapGridView : public QTableView
{
    Q_OBJECT
public:
    explicit MapGridView(QWidget *parent = nullptr);

    // The selection as one rectangle; nothing when no cell is selected.
    std::optional<MapOperations::Selection> selection() const;
    // Keeps the shown block's selection and current cell under `block`, or puts back what was
    // kept under it (nothing selected when nothing was).
    void keepSelection(int block);
    void restoreSelection(int block);
    void forgetSelections();

    // A value typed into a cell and not yet confirmed: its cell (0..255) and text.
    struct Typing
    {
        int cell;
        QString text;
    };
    std::optional<Typing> typing() const;
    // Closes the cell editor without taking its text (taken already, or given up).
    void closeTyping();

signals:
    void stepRequested(int amount);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *openEditor() const;

    struct Kept
    {
        std::optional<MapOperations::Selection> selection;
        int currentRow = -1, currentColumn = -1;
    };
    QHash<int, Kept> m_kept;
};
