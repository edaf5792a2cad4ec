/*
 * Keeps the chart's values, labels, view angles, type and readouts, and announces each kind of
 * change through its own signal. fill takes the values from a map block and setGrid from a raw
 * byte grid; both reverse the point order. The angles step by 15 degrees and wrap to 0. Selections
 * and the running cell are kept as series and point indices.
 */
#include "MapChartModel.h"

#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "MapBlock.h"
#include "MapLabels.h"

#include <cmath>

void MapChartModel::setAllPoints(double value)
{
    for (auto &series : m_values)
        for (double &point : series)
            point = value;
    emit valuesChanged();
}

void MapChartModel::fill(const MapBlock &block, QChar ecuType, int configByte)
{
    for (int r = 1; r <= sites; ++r)
        for (int p = 1; p <= sites; ++p)
            m_values[r - 1][p - 1] = block.cellValue(r, 17 - p);
    m_seriesLabels = MapLabels::chartSeries(ecuType, configByte);
    emit valuesChanged();
}

void MapChartModel::setView(double elevation, double rotation)
{
    m_elevation = elevation;
    m_rotation = rotation;
    emit viewChanged();
}

void MapChartModel::takeView(double elevation, double rotation)
{
    // As the chart holds them; the steps round them.
    m_elevation = elevation;
    m_rotation = rotation;
}

int MapChartModel::stepped(double angle, int limit)
{
    // Examples: 45 gives 60, and 37.5 + 15 = 52.5 gives 52. A rotation of 345 gives 360, which
    // stays; 360 gives 375, past the limit, so 0.
    const int next = int(std::nearbyint(angle + 15)); // halves to the even neighbour
    return next > limit ? 0 : next;
}

void MapChartModel::rotateStep()
{
    m_rotation = stepped(m_rotation, 360);
    m_rotateCaption =
        QStringLiteral("&Rotation = ") + QString::number(m_rotation) + TextCodec::degreeSign;
    emit viewChanged();
}

void MapChartModel::elevateStep()
{
    m_elevation = stepped(m_elevation, 90);
    m_elevateCaption =
        QStringLiteral("&Elevation = ") + QString::number(m_elevation) + TextCodec::degreeSign;
    emit viewChanged();
}

void MapChartModel::setGrid(const QByteArray &values, const QStringList &seriesLabels)
{
    for (int r = 0; r < sites; ++r)
        for (int p = 0; p < sites; ++p) {
            // Row r, column p of the grid maps to byte r * 16 + 15 - p, so r = 0, p = 0 reads byte
            // 15. Bytes past the end of a short array give 0, and uchar keeps each value in
            // 0..255.
            const int cell = r * sites + (sites - 1 - p);
            m_values[r][p] = cell < values.size() ? uchar(values.at(cell)) : 0;
        }
    m_seriesLabels = seriesLabels;
    emit valuesChanged();
}

void MapChartModel::setAxisTitles(const QString &series, const QString &points)
{
    if (series == m_seriesTitle && points == m_pointTitle)
        return;
    m_seriesTitle = series;
    m_pointTitle = points;
    emit valuesChanged();
}

void MapChartModel::resetView()
{
    m_rotateCaption = QStringLiteral("&Rotate Chart");
    m_elevateCaption = QStringLiteral("&Elevate Chart");
    setView(15, 45);
}

void MapChartModel::setType(Type type)
{
    // The readouts clear on every call, even for the current type; typeChanged fires only when the
    // type really changes.
    clearReadouts();
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

void MapChartModel::clearReadouts()
{
    m_rpmReadout.clear();
    m_loadReadout.clear();
    m_valueReadout.clear();
    emit readoutsChanged();
}

void MapChartModel::selectSeries(int series, int configByte)
{
    m_selectedSeries = series;
    m_rpmReadout = MapLabels::rpmReadouts(configByte).value(series - 1);
    m_loadReadout.clear();
    m_valueReadout.clear();
    emit readoutsChanged();
}

void MapChartModel::selectPoint(int series, int point)
{
    // An out-of-range point empties the load and value readouts but keeps the RPM readout and the
    // previous selection.
    if (series < 1 || series > sites || point < 1 || point > sites) {
        m_loadReadout.clear();
        m_valueReadout.clear();
    } else {
        m_selectedSeries = series;
        m_selectedPoint = point;
        m_loadReadout = pointLabel(point);
        m_valueReadout = formatMask(value(series, point), u"#0.00");
    }
    emit readoutsChanged();
}

void MapChartModel::setRunningCell(int rpmSite, int loadSite)
{
    const bool inside = rpmSite >= 1 && rpmSite <= sites && loadSite >= 1 && loadSite <= sites;
    const int series = inside ? rpmSite : 0;
    const int point = inside ? 17 - loadSite : 0;
    // Only a change emits; a cell outside the map is stored as series 0, point 0.
    if (series == m_runningSeries && point == m_runningPoint)
        return;
    m_runningSeries = series;
    m_runningPoint = point;
    emit runningCellChanged();
}
