#pragma once

#include "maps/MapDocument.h"
#include "maps/MapOperations.h"

#include <QAbstractTableModel>
#include <QTableView>

// One block of a map document as a 16 x 16 table: each cell its value on a cool-to-hot colour,
// the number readable on it; with a map to compare, the cells that differ in dark red with the
// difference (this map's value minus the other's) under the value. Edits are not made here:
// they are asked for (the workshop makes them undoable).
class MapGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void show(const MapDocument *document, int block, const MapDocument *other);
    int block() const { return m_block; }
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
};

// The grid of the map workshop (MapGrid): spreadsheet keys (arrows, Shift+arrows to select, a
// number and Enter, "+" and "-" one step), mouse selection, copy and paste of tab-separated
// text.
class MapGridView : public QTableView
{
    Q_OBJECT
public:
    explicit MapGridView(QWidget *parent = nullptr);

    // The selection as one rectangle (the current cell when nothing is selected).
    MapOperations::Selection selection() const;

signals:
    void stepRequested(int amount);
    void copyRequested();
    void pasteRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
