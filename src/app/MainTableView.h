#pragma once

#include "common/ControlPanel.h"
#include "console/TableView.h"

#include <QObject>

// Paints the table view's grid on the main window: each cell's text and its mark's colour, the
// load-site labels above the columns and the RPM-site labels at the ends of the rows.
class MainTableView : public QObject
{
    Q_OBJECT
public:
    MainTableView(ControlPanel &panel, TableView &table, QObject *parent = nullptr);

    // The colour a cell's mark is painted in.
    static Rgb colourOf(TableView::Mark mark);

private:
    void paintCell(MapCell cell);
    void paintLabels();

    ControlPanel &m_panel;
    TableView &m_table;
    ControlPanel::Handle m_cells[17][18] = {};
};
