#pragma once

#include "common/Colors.h"
#include "live/LiveValues.h"
#include "MapBlockLoader.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class KeyController;
class LinkSession;
class LiveDisplay;
class MainLayout;
class ProgrammerDisplay;

// The table view: the whole fuel map as a 16 x 16 grid (rows the RPM sites, columns the load
// sites, the load-site labels above), with the cell selected on the programmer, the cell the
// engine runs in, both at once and, while the trail is on, the cells the engine left marked. The
// loader fills the grid from the ECU's map block; after it every screen moves the markers and
// refreshes the selected cell's value, touching only the cells that change. The grid is typed
// state (each cell's text and mark); a view paints it.
class TableView : public QObject
{
    Q_OBJECT
public:
    // A cell's mark: white, selected (cyan), running (yellow), both (red), trail (light grey).
    enum class Mark { None, Plain, Selected, Running, Both, Trail };
    Q_ENUM(Mark)
    static constexpr Rgb selectedColour{0, 255, 255};
    static constexpr Rgb runningColour{255, 255, 0};
    static constexpr Rgb bothColour{255, 0, 0};
    static constexpr Rgb trailColour{192, 192, 192};
    using Cell = MapCell;

    TableView(LinkSession &session, LiveDisplay &live, KeyController &keys, MainLayout &layout,
              ProgrammerDisplay &display, QObject *parent = nullptr);

    // T, the touch key 'T' and "Matrix Tables".
    void open();
    // After every complete screen: the markers and the selected cell's value.
    void updateMarkers();
    // Shift and Ctrl: every cell white, then the selected cell cyan.
    void clearTrail();
    // The grid was painted over: the next screen paints both markers again.
    void forgetMarkers() { m_previousSelected = m_previousRunning = {}; }

    // The cell primitives; a cell outside the grid is ignored.
    void paintCell(Cell cell, Mark mark);
    void setCellText(Cell cell, const QString &text);
    QString cellText(Cell cell) const;
    // Whether the cell's text was ever written (a cell the loader never filled was not).
    bool cellTextSet(Cell cell) const { return cell.valid() && at(cell).textSet; }
    Mark cellMark(Cell cell) const;

    // The load-site labels above the columns (1..16) and the labels at the ends of row r
    // (0 the left, 17 the right).
    const QString &heading(int column) const { return m_headings[size_t(column)]; }
    const QString &rowLabel(int row, int end) const
    {
        return m_rowLabels[size_t(row)][end == 0 ? 0 : 1];
    }

    bool visible() const;
    Cell selectedCell() const;
    Cell runningCell() const;
    MapBlockLoader &loader() { return m_loader; }
    const MapBlockLoader &loader() const { return m_loader; }

signals:
    void cellChanged(MapCell cell);
    // The headings and row labels were written.
    void labelsChanged();

private:
    struct GridCell
    {
        QString text;
        bool textSet = false;
        Mark mark = Mark::None;
    };
    GridCell &at(Cell c) { return m_cells[size_t(c.rpmSite)][size_t(c.loadSite)]; }
    const GridCell &at(Cell c) const { return m_cells[size_t(c.rpmSite)][size_t(c.loadSite)]; }

    LinkSession &m_session;
    LiveDisplay &m_live;
    KeyController &m_keys;
    MainLayout &m_layout;
    ProgrammerDisplay &m_display;
    MapBlockLoader m_loader;
    std::array<std::array<GridCell, 17>, 17> m_cells;
    std::array<QString, 17> m_headings;
    std::array<std::array<QString, 2>, 17> m_rowLabels;
    Cell m_previousSelected;
    Cell m_previousRunning;
};
