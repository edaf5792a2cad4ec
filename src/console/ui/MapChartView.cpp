#include "MapChartView.h"

#include "console/MapChartModel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStackedLayout>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QCustom3DLabel>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

namespace {

// The chart's angles run 0..360; the camera's from -180 to 180.
float cameraRotation(double rotation)
{
    return float(rotation > 180 ? rotation - 360 : rotation);
}

double modelRotation(float camera)
{
    return camera < 0 ? camera + 360.0 : double(camera);
}

QCustom3DLabel *runningMarker()
{
    auto *marker = new QCustom3DLabel;
    marker->setText(QStringLiteral("RUN"));
    marker->setFacingCamera(true);
    marker->setBorderEnabled(true);
    marker->setBackgroundEnabled(true);
    marker->setBackgroundColor(QColor(255, 255, 0));
    marker->setTextColor(Qt::black);
    marker->setScaling(QVector3D(0.6f, 0.6f, 0.6f));
    marker->setVisible(false);
    return marker;
}

} // namespace

bool MapChartView::openGLAvailable()
{
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == u"offscreen" || platform == u"minimal")
            return false; // the 3D graphs crash there, context or not
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return false;
        context.doneCurrent();
        return true;
    }();
    return available;
}

MapChartView::MapChartView(MapChartModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_markerPacer([this] { moveRunningMarker(); })
{
    m_stack = new QStackedLayout(this);
    if (!openGLAvailable()) {
        auto *message =
            new QLabel(tr("The 3D chart needs OpenGL, which this display does not offer.\n"
                          "The table view (T) shows the same map."));
        message->setAlignment(Qt::AlignCenter);
        message->setObjectName(QStringLiteral("noChartMessage"));
        m_stack->addWidget(message);
        return;
    }

    m_bars = new Q3DBars;
    m_barSeries = new QBar3DSeries;
    m_barSeries->setMesh(QAbstract3DSeries::MeshBar);
    m_barSeries->setItemLabelFormat(QStringLiteral("@rowLabel, @colLabel: @valueLabel"));
    m_bars->addSeries(m_barSeries);
    m_bars->setSelectionMode(QAbstract3DGraph::SelectionItem);
    m_bars->valueAxis()->setLabelFormat(QStringLiteral("%.2f"));
    m_barMarker = runningMarker();
    m_bars->addCustomItem(m_barMarker);

    m_surface = new Q3DSurface;
    m_surfaceSeries = new QSurface3DSeries;
    m_surface->addSeries(m_surfaceSeries);
    m_surface->setSelectionMode(QAbstract3DGraph::SelectionItem);
    m_surface->axisY()->setLabelFormat(QStringLiteral("%.2f"));
    m_surfaceMarker = runningMarker();
    m_surface->addCustomItem(m_surfaceMarker);

    m_bars->installEventFilter(this);
    m_surface->installEventFilter(this);
    m_barsBox = QWidget::createWindowContainer(m_bars, this);
    m_surfaceBox = QWidget::createWindowContainer(m_surface, this);
    for (QWidget *box : {m_barsBox, m_surfaceBox}) {
        box->setMinimumSize(200, 150);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_stack->addWidget(box);
    }

    connect(m_barSeries, &QBar3DSeries::selectedBarChanged, this, [this](const QPoint &p) {
        if (p.x() >= 0 && p.y() >= 0)
            emit pointClicked(p.x() + 1, p.y() + 1);
    });
    connect(m_surfaceSeries, &QSurface3DSeries::selectedPointChanged, this,
            [this](const QPoint &p) {
                if (p.x() >= 0 && p.y() >= 0)
                    emit pointClicked(p.x() + 1, p.y() + 1);
            });
    connect(&model, &MapChartModel::valuesChanged, this, &MapChartView::showValues);
    connect(&model, &MapChartModel::viewChanged, this, &MapChartView::showView);
    connect(&model, &MapChartModel::typeChanged, this, &MapChartView::showType);
    connect(&model, &MapChartModel::runningCellChanged, &m_markerPacer, &FramePacer::request);
    showValues();
    showType();
    showView();
}

QAbstract3DGraph *MapChartView::currentGraph() const
{
    const auto type = m_model.type();
    if (type == MapChartModel::Type::Bar || type == MapChartModel::Type::Step)
        return m_bars;
    return m_surface;
}

void MapChartView::showValues()
{
    if (!m_bars)
        return;
    QStringList pointLabels;
    for (int p = 1; p <= MapChartModel::sites; ++p)
        pointLabels << m_model.pointLabel(p);
    auto *barRows = new QBarDataArray;
    auto *surfaceRows = new QSurfaceDataArray;
    for (int r = 1; r <= MapChartModel::sites; ++r) {
        auto *bars = new QBarDataRow(MapChartModel::sites);
        auto *points = new QSurfaceDataRow(MapChartModel::sites);
        for (int p = 1; p <= MapChartModel::sites; ++p) {
            const float value = float(m_model.value(r, p));
            (*bars)[p - 1].setValue(value);
            (*points)[p - 1].setPosition(QVector3D(float(p), value, float(r)));
        }
        barRows->append(bars);
        surfaceRows->append(points);
    }
    m_barSeries->dataProxy()->resetArray(barRows, m_model.seriesLabels(), pointLabels);
    m_surfaceSeries->dataProxy()->resetArray(surfaceRows);
    m_surface->axisX()->setTitle(tr("Load site"));
    m_surface->axisZ()->setTitle(tr("RPM site"));
    moveRunningMarker();
}

void MapChartView::showView()
{
    if (!m_bars)
        return;
    for (QAbstract3DGraph *graph :
         {static_cast<QAbstract3DGraph *>(m_bars), static_cast<QAbstract3DGraph *>(m_surface)})
        graph->scene()->activeCamera()->setCameraPosition(cameraRotation(m_model.rotation()),
                                                          float(m_model.elevation()));
}

void MapChartView::takeViewIntoModel()
{
    if (!m_bars)
        return;
    const Q3DCamera *camera = currentGraph()->scene()->activeCamera();
    m_model.takeView(camera->yRotation(), modelRotation(camera->xRotation()));
}

void MapChartView::showType()
{
    if (!m_bars)
        return;
    switch (m_model.type()) {
    case MapChartModel::Type::Bar:
        m_bars->setBarSpacing(QSizeF(0.2, 0.2));
        m_stack->setCurrentWidget(m_barsBox);
        break;
    case MapChartModel::Type::Step:
        m_bars->setBarSpacing(QSizeF(0.0, 0.0)); // touching blocks: a stepped surface
        m_stack->setCurrentWidget(m_barsBox);
        break;
    case MapChartModel::Type::Line:
        m_surfaceSeries->setDrawMode(QSurface3DSeries::DrawWireframe);
        m_stack->setCurrentWidget(m_surfaceBox);
        break;
    case MapChartModel::Type::Area:
        m_surfaceSeries->setDrawMode(QSurface3DSeries::DrawSurfaceAndWireframe);
        m_stack->setCurrentWidget(m_surfaceBox);
        break;
    }
    showView();
}

void MapChartView::moveRunningMarker()
{
    if (!m_bars)
        return;
    const int series = m_model.runningSeries();
    const int point = m_model.runningPoint();
    const bool shown = series > 0 && point > 0;
    for (QCustom3DLabel *marker : {m_barMarker, m_surfaceMarker})
        marker->setVisible(shown);
    if (!shown)
        return;
    const float value = float(m_model.value(series, point));
    // Bars place items by column and row index; the surface by its data coordinates.
    m_barMarker->setPosition(QVector3D(float(point - 1), value, float(series - 1)));
    m_surfaceMarker->setPosition(QVector3D(float(point), value, float(series)));
}

bool MapChartView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        emit mouseReleased();
    return QWidget::eventFilter(watched, event);
}
