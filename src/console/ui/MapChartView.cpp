/*
 * Builds two 3D graphs over a MapChartModel's 16 by 16 values, a bar graph and a surface, and
 * shows one of them in a stacked layout according to the model's chart type. The model's signals
 * drive showValues, showType and showView, and the running-cell signal reaches moveRunningMarker
 * through a FramePacer. The graphs' selection becomes pointClicked with indices counted from 1,
 * and a finished mouse turn is written back to the model by takeView. Without OpenGL the
 * constructor stops after adding a message label, so m_bars stays null and each show method
 * returns at once.
 */
#include "MapChartView.h"

#include "console/MapChartModel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStackedLayout>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DInputHandler>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QCustom3DLabel>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/QValue3DAxisFormatter>

#include <QMouseEvent>

#include <cmath>

namespace {

// The chart's angles run 0..360; the camera's from -180 to 180.
float cameraRotation(double rotation)
{
    // Example: 270 becomes -90, while 180 and anything below it pass unchanged.
    return float(rotation > 180 ? rotation - 360 : rotation);
}

double modelRotation(float camera)
{
    // Example: -90 becomes 270; 0 stays 0, so a camera at 0 reads back as model rotation 0 and
    // never as 360.
    return camera < 0 ? camera + 360.0 : double(camera);
}

// The graphs' input: a left-button drag with Ctrl held turns the chart as the right button
// does (a touchpad has no right button), the wheel zooms, a click selects. A turn the operator
// made is reported when the button comes up.
class TurnInput : public Q3DInputHandler
{
    Q_OBJECT
public:
    using Q3DInputHandler::Q3DInputHandler;

signals:
    void turned();

protected:
    // The angles at the press let the release tell a turn from a plain click. A Ctrl+left press is
    // kept from the base handler, so it starts neither the base rotation nor a selection.
    void mousePressEvent(QMouseEvent *event, const QPoint &mousePos) override
    {
        const Q3DCamera *camera = scene()->activeCamera();
        m_startAngles = QPointF(camera->xRotation(), camera->yRotation());
        m_ctrlDrag =
            event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier);
        m_last = mousePos;
        if (!m_ctrlDrag)
            Q3DInputHandler::mousePressEvent(event, mousePos);
    }
    // Half a degree per pixel: a drag of 10 pixels right and 4 down turns the camera by -5 and
    // raises it by 2.
    void mouseMoveEvent(QMouseEvent *event, const QPoint &mousePos) override
    {
        if (!m_ctrlDrag) {
            Q3DInputHandler::mouseMoveEvent(event, mousePos);
            return;
        }
        Q3DCamera *camera = scene()->activeCamera();
        const QPoint delta = mousePos - m_last;
        m_last = mousePos;
        camera->setCameraPosition(camera->xRotation() - delta.x() / 2.0f,
                                  camera->yRotation() + delta.y() / 2.0f);
    }
    // A click or a wheel zoom leaves both angles as they were at the press, so only a real turn
    // emits turned.
    void mouseReleaseEvent(QMouseEvent *event, const QPoint &mousePos) override
    {
        if (!m_ctrlDrag)
            Q3DInputHandler::mouseReleaseEvent(event, mousePos);
        m_ctrlDrag = false;
        const Q3DCamera *camera = scene()->activeCamera();
        if (QPointF(camera->xRotation(), camera->yRotation()) != m_startAngles)
            emit turned();
    }

private:
    // Camera rotation and elevation at the press.
    QPointF m_startAngles;
    // Mouse position at the previous event, the origin of the next move's delta.
    QPoint m_last;
    bool m_ctrlDrag = false;
};

// Builds a hidden "RUN" label that faces the camera; moveRunningMarker shows it and gives it a
// place.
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

// A value axis over the 16 sites that shows their labels (RPM or load) instead of 1..16.
class MapChartView::SiteAxis : public QValue3DAxisFormatter
{
public:
    // Unchanged labels return early, so repeated value updates do not mark the axis dirty each
    // time.
    void setLabels(const QStringList &labels)
    {
        if (labels == m_labels)
            return;
        m_labels = labels;
        markDirty(true);
    }
    // Sites 1..16 map to list indexes 0..15; any other site, 0 or 17 for example, gets an empty
    // string from QStringList::value.
    QString label(int site) const { return m_labels.value(site - 1); }

protected:
    // The graph renders with copies of the formatter; these two overrides carry the labels into
    // each copy, which would otherwise show empty labels.
    QValue3DAxisFormatter *createNewInstance() const override { return new SiteAxis; }
    void populateCopy(QValue3DAxisFormatter &copy) const override
    {
        QValue3DAxisFormatter::populateCopy(copy);
        static_cast<SiteAxis &>(copy).m_labels = m_labels;
    }
    // Rounds the tick value to the nearest whole site before looking up its label.
    QString stringForValue(qreal value, const QString &) const override
    {
        return label(int(std::lround(value)));
    }

private:
    QStringList m_labels;
};

// A range of 1..sites with sites - 1 segments puts one tick on each whole site: for 16 sites, 15
// segments of width 1.
MapChartView::SiteAxis *MapChartView::siteAxis(QValue3DAxis *axis, const QString &title)
{
    auto *formatter = new SiteAxis;
    axis->setFormatter(formatter);
    axis->setRange(1, MapChartModel::sites);
    axis->setSegmentCount(MapChartModel::sites - 1);
    axis->setSubSegmentCount(1);
    axis->setTitle(title);
    axis->setTitleVisible(true);
    axis->setLabelAutoRotation(60);
    return formatter;
}

bool MapChartView::openGLAvailable()
{
    // Worked out on the first call and cached for the rest of the run.
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == u"offscreen" || platform == u"minimal")
            return false; // the 3D graphs crash there, context or not
        // A context is made and made current on an offscreen surface; failing either step means no
        // 3D graphs.
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return false;
        // Releases the test context before it is destroyed.
        context.doneCurrent();
        return true;
    }();
    return available;
}

MapChartView::MapChartView(MapChartModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_markerPacer([this] { moveRunningMarker(); })
{
    m_stack = new QStackedLayout(this);
    // Only the message goes into the stack, and every graph pointer stays null.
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
    // Item selection lets a click report one bar, which the selection handlers below turn into
    // pointClicked.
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

    // The surface's X axis carries the points and its Z axis the series, matching the positions
    // showValues gives to each surface point.
    m_surfaceLoadAxis = siteAxis(m_surface->axisX(), m_model.pointTitle());
    m_surfaceRpmAxis = siteAxis(m_surface->axisZ(), m_model.seriesTitle());
    // Each graph gets its own TurnInput, which reports turns back to the model. The event filter
    // on each graph lets eventFilter report mouse releases.
    for (QAbstract3DGraph *graph :
         {static_cast<QAbstract3DGraph *>(m_bars), static_cast<QAbstract3DGraph *>(m_surface)}) {
        auto *input = new TurnInput;
        connect(input, &TurnInput::turned, this, [this, graph] { takeView(graph); });
        graph->setActiveInputHandler(input);
        graph->installEventFilter(this);
    }
    m_bars->rowAxis()->setTitleVisible(true);
    m_bars->columnAxis()->setTitleVisible(true);
    // The graphs are windows, not widgets; containers let the stacked layout switch between them.
    m_barsBox = QWidget::createWindowContainer(m_bars, this);
    m_surfaceBox = QWidget::createWindowContainer(m_surface, this);
    for (QWidget *box : {m_barsBox, m_surfaceBox}) {
        box->setMinimumSize(200, 150);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_stack->addWidget(box);
    }

    // A cleared selection arrives with negative coordinates and is ignored; the 0-based row and
    // column become series and point from 1.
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
    // A burst of running-cell changes moves the marker at most once per display frame.
    connect(&model, &MapChartModel::runningCellChanged, &m_markerPacer, &FramePacer::request);
    // Draws the model as it stands now, before any of its signals arrive.
    showValues();
    showType();
    showView();
}

QAbstract3DGraph *MapChartView::currentGraph() const
{
    // Without OpenGL both graph pointers are null, so the result is null whatever the type.
    const auto type = m_model.type();
    if (type == MapChartModel::Type::Bar || type == MapChartModel::Type::Step)
        return m_bars;
    return m_surface;
}

// Rebuilds both graphs' data from the model on every change, handing fresh arrays to the proxies
// with resetArray.
void MapChartView::showValues()
{
    if (!m_bars)
        return;
    QStringList pointLabels;
    for (int p = 1; p <= MapChartModel::sites; ++p)
        pointLabels << m_model.pointLabel(p);
    auto *barRows = new QBarDataArray;
    auto *surfaceRows = new QSurfaceDataArray;
    // Row r is the series and column p the point. Series 3, point 5 with value 1.25 becomes bar
    // (row 2, column 4) and surface position (5, 1.25, 3).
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
    m_surfaceLoadAxis->setLabels(pointLabels);
    m_surfaceRpmAxis->setLabels(m_model.seriesLabels());
    // When the model gives no range, the value axes are not touched here.
    if (const auto &range = m_model.valueRange()) {
        // Fixed: the scale (and its labels) stay as they are while the values change.
        m_bars->valueAxis()->setRange(float(range->first), float(range->second));
        m_surface->axisY()->setRange(float(range->first), float(range->second));
    }
    // Titles are set again with each update, so new titles from the model show along with its
    // values.
    m_surface->axisX()->setTitle(m_model.pointTitle());
    m_surface->axisZ()->setTitle(m_model.seriesTitle());
    m_bars->rowAxis()->setTitle(m_model.seriesTitle());
    m_bars->columnAxis()->setTitle(m_model.pointTitle());
    // The marker's height follows the running cell's new value.
    moveRunningMarker();
}

void MapChartView::showView()
{
    if (!m_bars)
        return;
    // Both graphs get the same camera, so switching chart types keeps the view. For example, model
    // rotation 300 puts the camera at -60.
    for (QAbstract3DGraph *graph :
         {static_cast<QAbstract3DGraph *>(m_bars), static_cast<QAbstract3DGraph *>(m_surface)})
        graph->scene()->activeCamera()->setCameraPosition(cameraRotation(m_model.rotation()),
                                                          float(m_model.elevation()));
}

void MapChartView::takeView(QAbstract3DGraph *graph)
{
    // Only a turn by the mouse is read back: the camera keeps 360 as 0, and the steps go
    // 345, 360, 0, 15 in the model.
    const Q3DCamera *camera = graph->scene()->activeCamera();
    // The camera's yRotation is the elevation and its xRotation the turn, passed in that order.
    m_model.takeView(camera->yRotation(), modelRotation(camera->xRotation()));
}

QString MapChartView::axisLabel(bool rpmAxis, int site) const
{
    // Without OpenGL there are no axes, so every label is empty.
    if (!m_surface)
        return QString();
    return rpmAxis ? m_surfaceRpmAxis->label(site) : m_surfaceLoadAxis->label(site);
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
    // Applies the model's camera position to both graphs again after the switch.
    showView();
}

void MapChartView::moveRunningMarker()
{
    if (!m_bars)
        return;
    const int series = m_model.runningSeries();
    const int point = m_model.runningPoint();
    // A series or point of 0 or below means there is no running cell, and both markers are hidden.
    const bool shown = series > 0 && point > 0;
    for (QCustom3DLabel *marker : {m_barMarker, m_surfaceMarker})
        marker->setVisible(shown);
    if (!shown)
        return;
    // Example for series 3, point 5: the bar marker goes to (4, v, 2) and the surface marker to
    // (5, v, 3).
    const float value = float(m_model.value(series, point));
    // Bars place items by column and row index; the surface by its data coordinates.
    m_barMarker->setPosition(QVector3D(float(point - 1), value, float(series - 1)));
    m_surfaceMarker->setPosition(QVector3D(float(point), value, float(series)));
}

bool MapChartView::eventFilter(QObject *watched, QEvent *event)
{
    // Reports every release on either graph, then passes the event on unchanged.
    if (event->type() == QEvent::MouseButtonRelease)
        emit mouseReleased();
    return QWidget::eventFilter(watched, event);
}

#include "MapChartView.moc"
