/*
 * Mirrors the table view onto a grid of panel controls: 16 rows of 16 cells, with a label at each
 * end of every row. The constructor caches the handles and paints every inner cell once. After
 * that, cellChanged repaints one cell and labelsChanged repaints the headings and the row-end
 * labels.
 */
#include "MainTableView.h"

#include "MainControls.h"

MainTableView::MainTableView(ControlPanel &panel, TableView &table, QObject *parent)
    : QObject(parent), m_panel(panel), m_table(table)
{
    // Columns 0 and 17 are the row-end labels and 1 to 16 are the cells; row 0 of m_cells stays
    // unused.
    for (int r = 1; r <= 16; ++r)
        for (int e = 0; e <= 17; ++e)
            m_cells[r][e] = panel.handle(MainControls::tableCell(r, e));
    for (int r = 1; r <= 16; ++r)
        for (int l = 1; l <= 16; ++l)
            paintCell({r, l});
    connect(&table, &TableView::cellChanged, this, &MainTableView::paintCell);
    connect(&table, &TableView::labelsChanged, this, &MainTableView::paintLabels);
}

Rgb MainTableView::colourOf(TableView::Mark mark)
{
    switch (mark) {
    case TableView::Mark::Selected:
        return TableView::selectedColour;
    case TableView::Mark::Running:
        return TableView::runningColour;
    case TableView::Mark::Both:
        return TableView::bothColour;
    case TableView::Mark::Trail:
        return TableView::trailColour;
    case TableView::Mark::None:
    case TableView::Mark::Plain:
        break;
    }
    return Colors::white;
}

void MainTableView::paintCell(MapCell cell)
{
    const ControlPanel::Handle control = m_cells[cell.rpmSite][cell.loadSite];
    // A None mark keeps the cell's current back colour.
    if (m_table.cellMark(cell) != TableView::Mark::None)
        m_panel.setBack(control, colourOf(m_table.cellMark(cell)));
    // A cell the loader has not filled keeps the window's text.
    if (m_table.cellTextSet(cell))
        m_panel.setText(control, m_table.cellText(cell));
}

void MainTableView::paintLabels()
{
    // The headings are looked up by name on each call rather than cached.
    for (int k = 1; k <= 16; ++k)
        m_panel.setText(MainControls::tableHeading(k), m_table.heading(k));
    for (int r = 1; r <= 16; ++r) {
        m_panel.setText(m_cells[r][0], m_table.rowLabel(r, 0));
        m_panel.setText(m_cells[r][17], m_table.rowLabel(r, 17));
    }
}
