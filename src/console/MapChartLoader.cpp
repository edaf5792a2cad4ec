#include "MapChartLoader.h"

#include "common/ControlPanel.h"
#include "common/MainControls.h"
#include "link/LinkSession.h"
#include "link/SerialLine.h"
#include "live/LiveDisplay.h"
#include "MapBlock.h"
#include "MapBlockLoader.h"
#include "MapChartModel.h"

MapChartLoader::MapChartLoader(ControlPanel &panel, LinkSession &session, LiveDisplay &live,
                               MapBlockLoader &loader)
    : m_panel(panel), m_session(session), m_live(live), m_loader(loader)
{
}

void MapChartLoader::fill(MapChartModel &chart)
{
    const ScreenReceiver &receiver = m_session.receiver();
    chart.fill(MapBlock(receiver.mapBlock()), receiver.ecuTypeLetter(), m_live.values().configByte);
}

void MapChartLoader::showOnMainWindow(MapChartModel &chart)
{
    if (m_loader.busy())
        return;
    ScreenReceiver &receiver = m_session.receiver();
    receiver.clearMapBlock();
    if (!m_session.line().isOpen())
        return;
    const MapBlockLoader::Result result =
        m_loader.load(Key::ChartTable, QStringLiteral("Loading Chart..."));
    if (result == MapBlockLoader::Result::TimedOut)
        m_panel.setText(MainControls::displayLine1, QStringLiteral("Chart not loaded"));
    if (result != MapBlockLoader::Result::Loaded)
        return;
    m_panel.setVisible(MainControls::helpFrame, false);
    m_panel.setVisible(MainControls::help1, false);
    m_panel.setVisible(MainControls::mapChart, true);
    chart.setView(10, 35);
    chart.setAllPoints(0);
    fill(chart);
    receiver.markMapBlockTaken();
}

bool MapChartLoader::prepareWindow(MapChartModel &chart)
{
    if (m_loader.busy())
        return false;
    ScreenReceiver &receiver = m_session.receiver();
    receiver.clearMapBlock();
    if (m_session.line().isOpen()) {
        const MapBlockLoader::Result result =
            m_loader.load(Key::ChartTable, QStringLiteral("Loading Chart..."));
        if (result == MapBlockLoader::Result::TimedOut)
            m_panel.setText(MainControls::displayLine1, QStringLiteral("Chart not loaded"));
        if (result == MapBlockLoader::Result::TimedOut || result == MapBlockLoader::Result::Busy)
            return false;
    }
    chart.resetView();
    chart.setAllPoints(0);
    if (receiver.mapBlockArrived())
        fill(chart);
    chart.setType(MapChartModel::Type::Line);
    chart.clearReadouts();
    receiver.markMapBlockTaken();
    m_session.send(Key::LoadMaps); // the ECU goes back to its fuel map pages
    return true;
}
