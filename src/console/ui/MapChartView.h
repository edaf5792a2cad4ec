#pragma once

#include "common/FramePacer.h"

#include <QWidget>

class MapChartModel;
class Q3DBars;
class Q3DSurface;
class QAbstract3DGraph;
class QBar3DSeries;
class QCustom3DLabel;
class QStackedLayout;
class QSurface3DSeries;
class QValue3DAxis;

// Draws a map chart model in 3D: bars for the bar and step types, a surface for the line
// (wire frame) and area types, seen from the model's rotation and elevation, with a marker on
// the cell the engine runs in (moved at most once per display frame). Clicking a point selects
// it. The 3D graphs need OpenGL: where no OpenGL context can be made (the offscreen platform,
// a display without GL) the chart's place shows a plain message and nothing else changes.
class MapChartView : public QWidget
{
    Q_OBJECT
public:
    explicit MapChartView(MapChartModel &model, QWidget *parent = nullptr);

    // Whether this display can draw the 3D graphs (checked once).
    static bool openGLAvailable();
    bool drawsChart() const { return m_bars != nullptr; }
    // The graph shown now (bars or surface), or none without OpenGL.
    QAbstract3DGraph *currentGraph() const;
    // The label the line and area charts show at site 1..16 of their RPM or load axis.
    QString axisLabel(bool rpmAxis, int site) const;

signals:
    // The operator clicked a point of the chart (series and point from 1).
    void pointClicked(int series, int point);
    // A mouse button was released on the chart (the 3D graph had taken the keyboard).
    void mouseReleased();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValues();
    void showView();
    void showType();
    void moveRunningMarker();
    // The operator turned a graph with the mouse: its angles into the model.
    void takeView(QAbstract3DGraph *graph);
    class SiteAxis;
    static SiteAxis *siteAxis(QValue3DAxis *axis, const QString &title);

    MapChartModel &m_model;
    QStackedLayout *m_stack = nullptr;
    Q3DBars *m_bars = nullptr;
    Q3DSurface *m_surface = nullptr;
    QBar3DSeries *m_barSeries = nullptr;
    QSurface3DSeries *m_surfaceSeries = nullptr;
    QCustom3DLabel *m_barMarker = nullptr;
    QCustom3DLabel *m_surfaceMarker = nullptr;
    SiteAxis *m_surfaceLoadAxis = nullptr;
    SiteAxis *m_surfaceRpmAxis = nullptr;
    QWidget *m_barsBox = nullptr;
    QWidget *m_surfaceBox = nullptr;
    FramePacer m_markerPacer;
};
