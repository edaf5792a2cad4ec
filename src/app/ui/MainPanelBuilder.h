#pragma once

#include "TouchPanels.h"

class MainWindow;
class SatelliteWindows;
class Terminal;
class QWidget;

// Builds the main window's central widget: the programmer display, its keypad and the
// connection controls, the raw screen readouts, the help, the REF points with their chart, the
// live data frame, the fuel map table, the map chart, the touch panels and the gauges. Every
// control carries its name from MainControls; clicks go to the terminal and the satellite
// windows, and the window watches the labels that act on a click.
class MainPanelBuilder
{
public:
    MainPanelBuilder(MainWindow &window, Terminal &terminal, SatelliteWindows &satellites);

    QWidget *build();

private:
    QWidget *buildRefPoints();
    QWidget *buildDataFrame();
    QWidget *buildTable();
    QWidget *buildGauges();

    MainWindow &m_window;
    Terminal &m_terminal;
    SatelliteWindows &m_satellites;
    TouchPanels m_touch;
};
