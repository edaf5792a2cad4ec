/*
 * Drives the block loader for the two 3D charts and copies the block into a chart model, with
 * labels chosen from the ECU type letter and the configuration byte of the latest live values.
 * Both entry points refuse while a load waits and drop the old block. They request a new block
 * when the line is open, and mark the block taken once it is in the chart.
 */
#include "MapChartLoader.h"

#include "link/LinkSession.h"
#include "link/SerialLine.h"
#include "live/LiveDisplay.h"
#include "live/MainLayout.h"
#include "live/ProgrammerDisplay.h"
#include "MapBlock.h"
#include "MapBlockLoader.h"
#include "MapChartModel.h"

MapChartLoader::MapChartLoader(LinkSession &session, LiveDisplay &live, MainLayout &layout,
                               ProgrammerDisplay &display, MapBlockLoader &loader)
    : m_session(session), m_live(live), m_layout(layout), m_display(display), m_loader(loader)
{
}

void MapChartLoader::fill(MapChartModel &chart)
{
    chart.fill(MapBlock(m_loader.block()), m_session.receiver().ecuTypeLetter(),
               m_live.values().configByte);
}

void MapChartLoader::showOnMainWindow(MapChartModel &chart)
{
    if (m_loader.busy())
        return;
    // Dropped only after the busy check, so a request still waiting keeps its block; with the port
    // closed the chart is left as it was.
    m_loader.forgetBlock();
    if (!m_session.line().isOpen())
        return;
    const MapBlockLoader::Result result =
        m_loader.load(Key::ChartTable, QStringLiteral("Loading Chart..."));
    if (result == MapBlockLoader::Result::TimedOut)
        m_display.setLine1(QStringLiteral("Chart not loaded"));
    if (result != MapBlockLoader::Result::Loaded)
        return;
    m_layout.show(MainLayout::Part::Help, false);
    m_layout.show(MainLayout::Part::Help1, false);
    m_layout.show(MainLayout::Part::Chart, true);
    chart.setView(10, 35);
    chart.setAllPoints(0);
    fill(chart);
    m_loader.markBlockTaken();
}

bool MapChartLoader::prepareWindow(MapChartModel &chart)
{
    if (m_loader.busy())
        return false;
    m_loader.forgetBlock();
    if (m_session.line().isOpen()) {
        const MapBlockLoader::Result result =
            m_loader.load(Key::ChartTable, QStringLiteral("Loading Chart..."));
        if (result == MapBlockLoader::Result::TimedOut)
            m_display.setLine1(QStringLiteral("Chart not loaded"));
        // A closed port, before or during the load, still lets the window open, with every point 0
        // unless a block had arrived.
        if (result == MapBlockLoader::Result::TimedOut || result == MapBlockLoader::Result::Busy)
            return false;
    }
    chart.resetView();
    chart.setAllPoints(0);
    if (m_loader.blockArrived())
        fill(chart);
    chart.setType(MapChartModel::Type::Line);
    chart.clearReadouts();
    m_loader.markBlockTaken();
    m_session.send(Key::LoadMaps); // the ECU goes back to its fuel map pages
    return true;
}
