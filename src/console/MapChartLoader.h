#pragma once

class LinkSession;
class LiveDisplay;
class MainLayout;
class MapBlockLoader;
class MapChartModel;
class ProgrammerDisplay;

// Loads the fuel map into the 3D charts: the chart on the main screen (G and "Graph 3D") and
// the chart window ("&3D Chart"). Both ask the ECU for the map block with "Z".
class MapChartLoader
{
public:
    MapChartLoader(LinkSession &session, LiveDisplay &live, MainLayout &layout,
                   ProgrammerDisplay &display, MapBlockLoader &loader);

    // The chart on the main screen, in the table's place; nothing while the port is closed.
    void showOnMainWindow(MapChartModel &chart);
    // Readies the chart window's model: view reset, every point 0, then the map when it came.
    // False when the window should not open (the ECU did not answer, or a load is running).
    bool prepareWindow(MapChartModel &chart);

private:
    void fill(MapChartModel &chart);

    LinkSession &m_session;
    LiveDisplay &m_live;
    MainLayout &m_layout;
    ProgrammerDisplay &m_display;
    MapBlockLoader &m_loader;
};
