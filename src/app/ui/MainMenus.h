#pragma once

#include <QKeySequence>
#include <QString>

class MainWindow;
class QAction;
class QKeyEvent;
class QMenu;
class SatelliteWindows;
class Terminal;

// The main window's menu bar: File, Connect System, Functions (the ECU's pages), the three
// commands of the bar itself (3D Chart, DATA Gauges, Data LOGGER), ECU Logger and Help. Every
// entry is a QAction named as the menu entry is.
namespace MainMenus {

void build(MainWindow &window, Terminal &terminal, SatelliteWindows &satellites);
// Whether a key press is one of the menus' shortcuts (Ctrl+P, Ctrl+Q, ...), even while its
// entry is disabled and the shortcut does nothing.
bool isShortcut(const MainWindow &window, const QKeyEvent &key);

} // namespace MainMenus
