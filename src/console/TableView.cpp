#include "TableView.h"
#include "common/MainControls.h"

#include "KeyMap.h"
#include "link/LinkSession.h"
#include "link/SerialLine.h"
#include "live/LiveDisplay.h"
#include "MapBlock.h"
#include "MapLabels.h"

TableView::TableView(ControlPanel &panel, LinkSession &session, LiveDisplay &live,
                     KeyController &keys)
    : m_panel(panel), m_session(session), m_live(live), m_keys(keys), m_loader(session, panel),
      m_table1(panel.handle(MainControls::table)), m_table2(panel.handle(MainControls::tableSpare))
{
    // Cells start empty on white.
    for (int r = 1; r <= 16; ++r)
        for (int l = 1; l <= 16; ++l) {
            m_cells[r][l] = panel.handle(MainControls::tableCell(r, l));
            paintCell({r, l}, Colors::white);
        }
}

bool TableView::visible() const
{
    return m_table1->visible || m_table2->visible;
}

void TableView::paintCell(Cell c, Rgb colour)
{
    if (c.valid())
        m_panel.setBack(cell(c), colour);
}

void TableView::setCellText(Cell c, const QString &text)
{
    if (c.valid())
        m_panel.setText(cell(c), text);
}

QString TableView::cellText(Cell c) const
{
    return c.valid() ? cell(c)->text : QString();
}

TableView::Cell TableView::selectedCell() const
{
    const LiveValues &v = m_live.values();
    const auto site = [](int s) { return s > 16 ? 1 : s; };
    return {site(v.selectedPage), site(v.selectedRefPoint)};
}

TableView::Cell TableView::runningCell() const
{
    const LiveValues &v = m_live.values();
    return {v.runningPage, v.runningRefPoint};
}

void TableView::open()
{
    if (m_loader.busy())
        return; // T again while the block is on its way: the first request still waits
    m_panel.setVisible(MainControls::helpFrame, false);
    m_panel.setVisible(MainControls::mapChart, false);
    // The block's screen hides the REF points; hidden now, the window never needs both.
    m_panel.setVisible(MainControls::refPointsFrame, false);
    m_panel.setVisible(m_table1, true);
    m_previousSelected = {};
    ScreenReceiver &receiver = m_session.receiver();
    receiver.clearMapBlock();
    if (m_session.line().isOpen()) {
        switch (m_loader.load(Key::ViewTable, QStringLiteral("Loading Table..."))) {
        case MapBlockLoader::Result::Loaded:
            break;
        case MapBlockLoader::Result::TimedOut:
            m_panel.setText(MainControls::displayLine1, QStringLiteral("Table not loaded"));
            return; // the grid keeps what it had
        case MapBlockLoader::Result::PortClosed:
        case MapBlockLoader::Result::Busy:
            return;
        }
    }

    m_live.chooseLoadLabels();
    const QStringList columns = m_live.loadLabels().labels();
    for (int k = 1; k <= 16; ++k)
        m_panel.setText(MainControls::tableHeading(k), columns.value(k - 1));
    const int config = m_live.values().configByte;
    const QStringList rows = MapLabels::tableRows(config);
    for (int r = 1; r <= 16; ++r) {
        m_panel.setText(MainControls::tableCell(r, 0), rows.value(r - 1));
        m_panel.setText(MainControls::tableCell(r, 17), MapLabels::tableRowRight(config, r));
    }
    const MapBlock block(receiver.mapBlock());
    for (int r = 1; r <= 16; ++r)
        for (int l = 1; l <= 16; ++l) {
            paintCell({r, l}, Colors::white);
            setCellText({r, l}, block.cellText(r, l));
        }
    // Screens that came while the block was awaited painted markers the fill has just
    // covered.
    forgetMarkers();
    receiver.markMapBlockTaken();
}

void TableView::updateMarkers()
{
    if (!visible())
        return;
    const Cell running = runningCell();
    const Cell selected = selectedCell();
    if (running != m_previousRunning) {
        paintCell(m_previousRunning, m_previousRunning == selected ? selectedColour
                                     : m_keys.cellHistoryMode()    ? trailColour
                                                                   : Colors::white);
        paintCell(running, running == selected ? bothColour : runningColour);
    }
    m_previousRunning = running;
    if (selected != m_previousSelected) {
        paintCell(m_previousSelected,
                  m_previousSelected == running ? runningColour : Colors::white);
        paintCell(selected, selected == running ? bothColour : selectedColour);
    }
    m_previousSelected = selected;

    // The value being edited on the programmer lands in its cell.
    const QString screen = m_session.receiver().lastScreen();
    const QChar flag = screen.size() >= 15 ? screen.at(14) : QChar();
    const QString text = cellText(selected);
    if (flag == u'=' && text != u"--.--")
        setCellText(selected, QStringLiteral("--.--"));
    else if (flag == u' ') {
        const QString value = screen.mid(15, 5);
        if (text != value)
            setCellText(selected, value);
    }
}

void TableView::clearTrail()
{
    if (!visible())
        return;
    for (int r = 1; r <= 16; ++r)
        for (int l = 1; l <= 16; ++l)
            paintCell({r, l}, Colors::white);
    paintCell(selectedCell(), selectedColour);
}
