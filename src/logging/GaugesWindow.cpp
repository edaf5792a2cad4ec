/*
 * Builds the gauges window in code. On the left are eight dials in a four-column grid, the
 * air/fuel LCD and LED bar, and the strip chart. On the right are the playback buttons, three
 * status labels and the ECU status box. Each widget gets the same object name as a GaugesControls
 * constant. After the widgets exist, a PanelBinder is created on the model's panel, the model
 * loads, and applyAll writes the panel once. Opening hides the main window; closing saves the
 * placement, stops the model's two timers and shows the main window again.
 */
#include "GaugesWindow.h"

#include "common/PanelBinder.h"
#include "common/PlaceWindow.h"
#include "live/widgets/GaugeDial.h"
#include "live/widgets/LedBar.h"
#include "live/widgets/StripChart.h"
#include "PlaybackModel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLCDNumber>
#include <QPushButton>
#include <QVBoxLayout>

GaugesWindow::GaugesWindow(PlaybackModel &model, QWidget *mainWindow)
    : m_model(model), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Form3"));
    // Closing deletes the window together with its child widgets and the binder; the model is held
    // only by reference.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 720);

    auto *dials = new QGridLayout;
    const struct
    {
        const char *name, *title;
        // These are the scale top and the upper and lower marks, in each gauge's own units.
        double top, upper, lower;
    } gauges[] = {{"Car1", "RPM x1000", 10, 8, 7}, {"Car7", "Load", 30, 25, 20},
                  {"Car5", "Throttle", 100, 90, 80}, {"Car6", "Timing", 50, 45, 35},
                  {"Car8", "Injector", 20, 16, 12}, {"Car3", "Water", 120, 105, 95},
                  {"Car2", "Air", 100, 80, 60},     {"Car4", "Battery", 16, 15.5, 14.5}};
    int i = 0;
    for (const auto &g : gauges) {
        auto *dial = new GaugeDial(this);
        dial->setObjectName(QLatin1String(g.name));
        dial->setTitle(QLatin1String(g.title));
        dial->setScaleTop(g.top);
        dial->setUpperMark(g.upper);
        dial->setLowerMark(g.lower);
        // i / 4 and i % 4 give two rows of four, so the fifth gauge (i = 4) goes to row 1, column
        // 0.
        dials->addWidget(dial, i / 4, i % 4);
        ++i;
    }
    auto *afr = new QLCDNumber(5, this);
    afr->setObjectName(QStringLiteral("AFR_DISplay"));
    afr->setSegmentStyle(QLCDNumber::Flat);
    afr->setAutoFillBackground(true);
    afr->setMinimumHeight(50);
    afr->setMinimumWidth(140);
    auto *afrBar = new LedBar(16, this);
    afrBar->setObjectName(QStringLiteral("LEDafr"));
    // The chart paints the playback model's own chart model, so changes to it repaint through that
    // model's changed signal.
    auto *chart = new StripChart(model.chart(), this);
    chart->setObjectName(QStringLiteral("Strip1"));

    auto *status = new QGroupBox(QStringLiteral("ECU Status"), this);
    status->setObjectName(QStringLiteral("ECUstatus"));
    auto *statusGrid = new QGridLayout(status);
    const struct
    {
        const char *caption, *name;
    } labels[] = {{"MAP sensor", "ERROR_Map"}, {"RPM sensor", "ERROR_Rpm"},
                  {"TPS sensor", "ERROR_Tps"}, {"Water sensor", "ERROR_Wat"},
                  {"Air sensor", "ERROR_Air"}, {"Battery", "ERROR_Bat"},
                  {"TPS cal", "ERROR_TPScal"}, {"ECU", "ECU_label"},
                  {"Load by", "Prog_label"},   {"Aux input", "AUXinp_label"},
                  {"Aux output", "AUXout_label"}, {"Fan", "FanON_Label"},
                  {"Sec. inj.", "SecON_label"}, {"Aux inj", "AuxINJ_label"}};
    int row = 0;
    // Each row pairs a fixed caption with an empty value label. Only the value label gets an
    // object name, so only it can be found by name.
    for (const auto &l : labels) {
        statusGrid->addWidget(new QLabel(QLatin1String(l.caption), status), row, 0);
        auto *value = new QLabel(status);
        value->setObjectName(QLatin1String(l.name));
        statusGrid->addWidget(value, row++, 1);
    }

    auto *controls = new QVBoxLayout;
    const struct
    {
        const char *name, *caption;
        // std::function lets capturing and capture-free lambdas share one array.
        std::function<void()> action;
    } buttons[] = {{"PLAY", "&PLAY", [this] { m_model.play(); }},
                   {"Pause", "PAUS&E", [this] { m_model.pause(); }},
                   {"STOP_Log", "&STOP LOG", [this] { m_model.stop(); }},
                   {"Pause_Chart", "Pause &Chart", [this] { m_model.pauseChart(); }},
                   {"Command2", "Show &E.C.U. Status", [] {}},
                   {"Command1", "E&xit", [this] { close(); }}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QLatin1String(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        // The action is copied into the connection, so it outlives the local array. Using this as
        // the context drops the connection when the window is destroyed.
        connect(button, &QPushButton::clicked, this, b.action);
        controls->addWidget(button);
    }
    for (const char *name : {"PLAY_label", "Note", "Status_Label"}) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        controls->addWidget(label);
    }
    controls->addWidget(status);
    controls->addStretch();

    auto *left = new QVBoxLayout;
    // The dials get three parts of the left column's stretch and the chart two, while the AFR row
    // keeps its natural height.
    left->addLayout(dials, 3);
    auto *afrRow = new QHBoxLayout;
    afrRow->addWidget(afr);
    afrRow->addWidget(afrBar, 1);
    left->addLayout(afrRow);
    left->addWidget(chart, 2);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(controls);

    // The order matters: the named widgets exist first, then the model loads, then applyAll writes
    // the whole panel onto them once.
    m_binder = new PanelBinder(model.panel(), this);
    model.load();
    m_binder->applyAll();
}

void GaugesWindow::open()
{
    // mainWindow may be null, in which case no other window is hidden or shown.
    if (m_mainWindow)
        m_mainWindow->hide();
    showPlaced(this, WindowPlacement::programmerWindow);
}

void GaugesWindow::closeEvent(QCloseEvent *event)
{
    rememberPlacement(this);
    // Stopping the model's tick and blink timers here means they halt however the window closes.
    m_model.tickTimer().stop();
    m_model.blinkTimer().stop();
    if (m_mainWindow)
        m_mainWindow->show();
    QWidget::closeEvent(event);
}
