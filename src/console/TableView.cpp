/*
 * Keeps the table's grid state and moves its markers. open loads the map block, writes the
 * headings and row labels, fills every cell with the block's text, and forgets the markers so the
 * next updateMarkers paints them again. updateMarkers, run after each screen, compares the running
 * and selected cells with the last ones painted and repaints only the cells that changed. It then
 * copies the programmer's value into the selected cell. Every write goes through paintCell or
 * setCellText, which ignore cells outside the grid and emit cellChanged.
 */
#include "TableView.h"

#include "KeyMap.h"
#include "link/LinkSession.h"
#include "link/SerialLine.h"
#include "live/LiveDisplay.h"
#include "live/MainLayout.h"
#include "live/ProgrammerDisplay.h"
#include "MapBlock.h"
#include "MapLabels.h"

TableView::TableView(LinkSession &session, LiveDisplay &live, KeyController &keys,
                     MainLayout &layout, ProgrammerDisplay &display, QObject *parent)
    : QObject(parent), m_session(session), m_live(live), m_keys(keys), m_layout(layout),
      m_display(display), m_loader(session, display)
{
    // Cells start empty on white.
    for (int r = 1; r <= 16; ++r)
        for (int l = 1; l <= 16; ++l)
            at({r, l}).mark = Mark::Plain;
}

bool TableView::visible() const
{
    return m_layout.tableShown();
}

void TableView::paintCell(Cell c, Mark mark)
{
    if (!c.valid())
        return;
    at(c).mark = mark;
    emit cellChanged(c);
}

void TableView::setCellText(Cell c, const QString &text)
{
    if (!c.valid())
        return;
    at(c).text = text;
    at(c).textSet = true;
    emit cellChanged(c);
}

QString TableView::cellText(Cell c) const
{
    return c.valid() ? at(c).text : QString();
}

TableView::Mark TableView::cellMark(Cell c) const
{
    return c.valid() ? at(c).mark : Mark::None;
}

TableView::Cell TableView::selectedCell() const
{
    return m_live.values().selectedCell();
}

TableView::Cell TableView::runningCell() const
{
    return m_live.values().runningCell();
}

void TableView::open()
{
    if (m_loader.busy())
        return; // T again while the block is on its way: the first request still waits
    m_layout.show(MainLayout::Part::Help, false);
    m_layout.show(MainLayout::Part::Chart, false);
    // The block's screen hides the REF points; hidden now, the window never needs both.
    m_layout.show(MainLayout::Part::RefPoints, false);
    m_layout.show(MainLayout::Part::Table, true);
    m_previousSelected = {};
    m_loader.forgetBlock();
    // With the port closed nothing is requested and the cells fill from an empty block, which
    // gives each cell ".".
    if (m_session.line().isOpen()) {
        switch (m_loader.load(Key::ViewTable, QStringLiteral("Loading Table..."))) {
        case MapBlockLoader::Result::Loaded:
            break;
        case MapBlockLoader::Result::TimedOut:
            m_display.setLine1(QStringLiteral("Table not loaded"));
            return; // the grid keeps what it had
        case MapBlockLoader::Result::PortClosed:
        case MapBlockLoader::Result::Busy:
            return;
        }
    }

    m_live.chooseLoadLabels();
    const QStringList columns = m_live.loadLabels().labels();
    // Index 0 of the headings stays unused so that column k reads heading(k).
    for (int k = 1; k <= 16; ++k)
        m_headings[size_t(k)] = columns.value(k - 1);
    const int config = m_live.values().configByte;
    const QStringList rows = MapLabels::tableRows(config);
    for (int r = 1; r <= 16; ++r) {
        m_rowLabels[size_t(r)][0] = rows.value(r - 1);
        m_rowLabels[size_t(r)][1] = MapLabels::tableRowRight(config, r);
    }
    emit labelsChanged();
    // Each cell is repainted plain before its text is set, so old markers and the trail go too.
    const MapBlock block(m_loader.block());
    for (int r = 1; r <= 16; ++r)
        for (int l = 1; l <= 16; ++l) {
            paintCell({r, l}, Mark::Plain);
            setCellText({r, l}, block.cellText(r, l));
        }
    // Screens that came while the block was awaited painted markers the fill has just
    // covered.
    forgetMarkers();
    m_loader.markBlockTaken();
}

void TableView::updateMarkers()
{
    if (!visible())
        return;
    const Cell running = runningCell();
    const Cell selected = selectedCell();
    if (running != m_previousRunning) {
        // The cell the engine left turns cyan if selected, grey in trail mode, else white. For
        // example, if the engine moves from (3,5) to (3,6) with (3,6) selected, (3,5) turns grey
        // or white and (3,6) red.
        paintCell(m_previousRunning, m_previousRunning == selected ? Mark::Selected
                                     : m_keys.cellHistoryMode()    ? Mark::Trail
                                                                   : Mark::Plain);
        paintCell(running, running == selected ? Mark::Both : Mark::Running);
    }
    m_previousRunning = running;
    if (selected != m_previousSelected) {
        // Running was handled first, so a previously selected cell that is now the running cell
        // turns yellow.
        paintCell(m_previousSelected, m_previousSelected == running ? Mark::Running : Mark::Plain);
        paintCell(selected, selected == running ? Mark::Both : Mark::Selected);
    }
    m_previousSelected = selected;

    // The value being edited on the programmer lands in its cell.
    const ScreenHeader &header = m_live.header();
    if (!selected.valid())
        return;
    const QString &text = at(selected).text;
    // Flag "=" means no value and a space means the LCD value; the text is rewritten only when it
    // differs, so no cellChanged fires otherwise. Other flags leave the cell as it is.
    if (header.lcdValueFlag == u'=' && text != u"--.--")
        setCellText(selected, QStringLiteral("--.--"));
    else if (header.lcdValueFlag == u' ' && text != header.lcdValue)
        setCellText(selected, header.lcdValue);
}

void TableView::clearTrail()
{
    if (!visible())
        return;
    for (int r = 1; r <= 16; ++r)
        for (int l = 1; l <= 16; ++l)
            paintCell({r, l}, Mark::Plain);
    // A selected cell outside the grid is ignored by paintCell.
    paintCell(selectedCell(), Mark::Selected);
}
