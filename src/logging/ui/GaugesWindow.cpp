/*
 * Builds the gauges window: eight dials in a four-column grid, the AFR digits and LED bar above
 * the chart, and a side column of buttons, state labels and the ECU status group. Each widget
 * takes the control name the model's panel uses as its object name, and a PanelBinder over that
 * panel carries panel state to the widgets. The model is loaded once the widgets exist, then
 * applyAll pushes the loaded state at once. leaving() stops both model timers.
 */
#include "GaugesWindow.h"

#include "common/ui/PanelBinder.h"
#include "live/ui/GaugeDial.h"
#include "live/ui/LedBar.h"
#include "live/ui/StripChart.h"
#include "logging/GaugesControls.h"
#include "logging/PlaybackModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLCDNumber>
#include <QPushButton>
#include <QVBoxLayout>

GaugesWindow::GaugesWindow(PlaybackModel &model, QWidget *mainWindow)
    : SatelliteWindow(mainWindow, WindowPlacement::programmerWindow), m_model(model)
{
    setObjectName(GaugesControls::window);
    resize(1100, 720);

    auto *dials = new QGridLayout;
    const struct
    {
        const char *name, *title;
        // For each dial, the scale top and the upper and lower marks; the model later changes the
        // RPM and load tops from the ECU configuration.
        double top, upper, lower;
    } gauges[] = {{GaugesControls::rpmDial, "RPM x1000", 10, 8, 7},
                  {GaugesControls::loadDial, "Load", 30, 25, 20},
                  {GaugesControls::throttleDial, "Throttle", 100, 90, 80},
                  {GaugesControls::timingDial, "Timing", 50, 45, 35},
                  {GaugesControls::injectorDial, "Injector", 20, 16, 12},
                  {GaugesControls::waterDial, "Water", 120, 105, 95},
                  {GaugesControls::airDial, "Air", 100, 80, 60},
                  {GaugesControls::batteryDial, "Battery", 16, 15.5, 14.5}};
    int i = 0;
    for (const auto &g : gauges) {
        auto *dial = new GaugeDial(this);
        dial->setObjectName(QLatin1String(g.name));
        dial->setTitle(QLatin1String(g.title));
        dial->setScaleTop(g.top);
        dial->setUpperMark(g.upper);
        dial->setLowerMark(g.lower);
        // Four dials a row: index 5 lands in row 1, column 1.
        dials->addWidget(dial, i / 4, i % 4);
        ++i;
    }
    auto *afr = new QLCDNumber(5, this);
    afr->setObjectName(GaugesControls::afrDisplay);
    afr->setSegmentStyle(QLCDNumber::Flat);
    afr->setAutoFillBackground(true);
    afr->setMinimumHeight(50);
    afr->setMinimumWidth(140);
    // A 16-LED bar, to which the model gives the AFR band as its value.
    auto *afrBar = new LedBar(16, this);
    afrBar->setObjectName(GaugesControls::afrBar);
    auto *chart = new StripChart(model.chart(), this);
    chart->setObjectName(GaugesControls::chart);

    auto *status = new QGroupBox(QStringLiteral("ECU Status"), this);
    status->setObjectName(GaugesControls::statusPanel);
    auto *statusGrid = new QGridLayout(status);
    const struct
    {
        const char *caption, *name;
    } labels[] = {{"MAP sensor", GaugesControls::mapSensorError},
                  {"RPM sensor", GaugesControls::rpmSensorError},
                  {"TPS sensor", GaugesControls::tpsSensorError},
                  {"Water sensor", GaugesControls::waterSensorError},
                  {"Air sensor", GaugesControls::airSensorError},
                  {"Battery", GaugesControls::batteryError},
                  {"TPS cal", GaugesControls::tpsCalError},
                  {"ECU", GaugesControls::ecuLabel},
                  {"Load by", GaugesControls::loadSourceLabel},
                  {"Aux input", GaugesControls::auxInputLabel},
                  {"Aux output", GaugesControls::auxOutputLabel},
                  {"Fan", GaugesControls::fanLabel},
                  {"Sec. inj.", GaugesControls::secondaryInjLabel},
                  {"Aux inj", GaugesControls::auxInjLabel}};
    int row = 0;
    for (const auto &l : labels) {
        // Each status row pairs a fixed caption in column 0 with an empty named label in column 1
        // that the model fills.
        statusGrid->addWidget(new QLabel(QLatin1String(l.caption), status), row, 0);
        auto *value = new QLabel(status);
        value->setObjectName(QLatin1String(l.name));
        statusGrid->addWidget(value, row++, 1);
    }

    auto *controls = new QVBoxLayout;
    const struct
    {
        const char *name, *caption;
        std::function<void()> action;
    } buttons[] = {
        {GaugesControls::playButton, "&PLAY", [this] { m_model.play(); }},
        {GaugesControls::pauseButton, "PAUS&E", [this] { m_model.pause(); }},
        {GaugesControls::stopButton, "&STOP LOG", [this] { m_model.stop(); }},
        {GaugesControls::pauseChartButton, "Pause &Chart", [this] { m_model.pauseChart(); }},
        {GaugesControls::statusButton, "Show &E.C.U. Status", [] {}},
        {GaugesControls::exitButton, "E&xit", [this] { close(); }}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QLatin1String(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        connect(button, &QPushButton::clicked, this, b.action);
        controls->addWidget(button);
    }
    // The play state, record number and status texts are centred labels that only the model
    // writes.
    for (const char *name :
         {GaugesControls::playState, GaugesControls::recordNumber, GaugesControls::statusLabel}) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        controls->addWidget(label);
    }
    controls->addWidget(status);
    controls->addStretch();

    auto *left = new QVBoxLayout;
    // The dials get three parts of the height to the chart's two.
    left->addLayout(dials, 3);
    auto *afrRow = new QHBoxLayout;
    afrRow->addWidget(afr);
    afrRow->addWidget(afrBar, 1);
    left->addLayout(afrRow);
    left->addWidget(chart, 2);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(controls);

    m_binder = new PanelBinder(model.panel(), this);
    // load() runs before applyAll, so the texts, enabled buttons and focus it sets all reach the
    // widgets in one pass.
    model.load();
    m_binder->applyAll();
}

void GaugesWindow::leaving()
{
    // The model's load() started both timers, and stopping them here keeps it from updating the
    // panel while the window is gone.
    m_model.tickTimer().stop();
    m_model.blinkTimer().stop();
}
