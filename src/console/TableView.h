#pragma once

#include "common/Colors.h"
#include "common/ControlPanel.h"
#include "MapBlockLoader.h"

class KeyController;
class LinkSession;
class LiveDisplay;

// The table view: the whole fuel map as a 16 x 16 grid (TABLE_LOAD1; rows RPM1..RPM16 are
// the RPM sites, cells 1..16 of a row the load sites, COL0 the load-site labels above), with
// the cell selected on the programmer (cyan), the cell the engine runs in (yellow), both at
// once (red) and, while the trail is on, the cells the engine left (light grey). The loader
// fills the grid from the ECU's map block; after it every screen moves the markers and
// refreshes the selected cell's value, touching only the cells that change.
class TableView
{
public:
    static constexpr Rgb selectedColour{0, 255, 255};
    static constexpr Rgb runningColour{255, 255, 0};
    static constexpr Rgb bothColour{255, 0, 0};
    static constexpr Rgb trailColour{192, 192, 192};

    struct Cell
    {
        int rpmSite = 0; // 0: none
        int loadSite = 0;
        bool valid() const
        {
            return rpmSite >= 1 && rpmSite <= 16 && loadSite >= 1 && loadSite <= 16;
        }
        friend bool operator==(Cell, Cell) = default;
    };

    TableView(ControlPanel &panel, LinkSession &session, LiveDisplay &live, KeyController &keys);

    // T, the touch key 'T' and "Matrix Tables".
    void open();
    // After every complete screen: the markers and the selected cell's value.
    void updateMarkers();
    // Shift and Ctrl: every cell white, then the selected cell cyan.
    void clearTrail();
    // The grid was painted over: the next screen paints both markers again.
    void forgetMarkers() { m_previousSelected = m_previousRunning = {}; }

    // The cell primitives; a cell outside the grid is ignored.
    void paintCell(Cell cell, Rgb colour);
    void setCellText(Cell cell, const QString &text);
    QString cellText(Cell cell) const;

    bool visible() const;
    Cell selectedCell() const;
    Cell runningCell() const;
    MapBlockLoader &loader() { return m_loader; }

private:
    ControlPanel::Handle cell(Cell c) const { return m_cells[c.rpmSite][c.loadSite]; }

    ControlPanel &m_panel;
    LinkSession &m_session;
    LiveDisplay &m_live;
    KeyController &m_keys;
    MapBlockLoader m_loader;
    ControlPanel::Handle m_cells[17][17] = {};
    ControlPanel::Handle m_table1, m_table2;
    Cell m_previousSelected;
    Cell m_previousRunning;
};
