/*
 * Builds the chart window around a MapChartView and keeps its widgets in step with the shared
 * MapChartModel. The type, step, reset and hint buttons each change the model and are followed by
 * showState. showState reads back which type buttons are enabled, the step captions and the three
 * readouts. Buttons are found again by object name, so each control must keep the name button()
 * gives it. A click on a chart point selects its series and point, which fills the readouts
 * through readoutsChanged.
 */
#include "ChartWindow.h"

#include "console/ChartControls.h"
#include "console/MapChartModel.h"
#include "live/LiveDisplay.h"
#include "MapChartView.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The chart-type buttons and the chart type each one chooses.
constexpr struct
{
    // The object name of the button, matched again in showState through findChild.
    const char *name;
    MapChartModel::Type type;
} typeButtons[] = {{ChartControls::lineButton, MapChartModel::Type::Line},
                   {ChartControls::barButton, MapChartModel::Type::Bar},
                   {ChartControls::areaButton, MapChartModel::Type::Area},
                   {ChartControls::stepButton, MapChartModel::Type::Step}};

} // namespace

ChartWindow::ChartWindow(MapChartModel &model, const LiveDisplay &live, QWidget *mainWindow)
    : SatelliteWindow(mainWindow, WindowPlacement::chartWindow), m_model(model), m_live(live)
{
    setObjectName(ChartControls::window);
    setWindowTitle(QStringLiteral("Quorvanta 3D Chart"));
    resize(1000, 700);

    m_view = new MapChartView(model, this);
    m_view->setObjectName(ChartControls::chart);

    auto *types = new QGroupBox(QStringLiteral("CHART  Type"));
    auto *typeLayout = new QVBoxLayout(types);
    // Captions follow the order of typeButtons (Line, Bar, Area, Step) and are taken by position.
    const char *const typeCaptions[] = {"&Line", "&Bar", "&Area", "&Step"};
    int typeIndex = 0;
    for (const auto &t : typeButtons) {
        QPushButton *b = button(t.name, QLatin1String(typeCaptions[typeIndex++]));
        connect(b, &QPushButton::clicked, this, [this, type = t.type] {
            // setType also clears the readouts, whose signal calls showState as well.
            m_model.setType(type);
            showState();
        });
        typeLayout->addWidget(b);
    }

    // The first captions come from the model; showState rewrites them after each step.
    QPushButton *rotate = button(ChartControls::rotateButton, m_model.rotateCaption());
    connect(rotate, &QPushButton::clicked, this, [this] { stepView(true); });
    QPushButton *elevate = button(ChartControls::elevateButton, m_model.elevateCaption());
    connect(elevate, &QPushButton::clicked, this, [this] { stepView(false); });
    QPushButton *reset = button(ChartControls::resetButton, QStringLiteral("Reset &Chart"));
    connect(reset, &QPushButton::clicked, this, [this] {
        m_model.resetView();
        m_model.clearReadouts();
        showState();
    });
    QPushButton *hint =
        button(ChartControls::hintButton,
               QStringLiteral("Hold (CTRL) and Mouse button down to move 3D Chart around"));
    // The same as reset, then focus moves to the reset button.
    connect(hint, &QPushButton::clicked, this, [this, reset] {
        m_model.resetView();
        m_model.clearReadouts();
        showState();
        reset->setFocus();
    });
    QPushButton *exit = button(ChartControls::exitButton, QStringLiteral("E&xit 3D Chart"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto *readouts = new QGridLayout;
    // The captions sit in row 0 with their readout labels below them in row 1, one column each.
    const char *captions[] = {"RPM", "LOAD", "VALUE"};
    for (int i = 0; i < 3; ++i) {
        auto *caption = new QLabel(QLatin1String(captions[i]));
        caption->setObjectName(QLatin1String(ChartControls::readoutCaptions[i]));
        m_readouts[i] = new QLabel;
        m_readouts[i]->setObjectName(QLatin1String(ChartControls::readouts[i]));
        m_readouts[i]->setFrameShape(QFrame::Panel);
        m_readouts[i]->setFrameShadow(QFrame::Sunken);
        m_readouts[i]->setMinimumWidth(70);
        readouts->addWidget(caption, 0, i);
        readouts->addWidget(m_readouts[i], 1, i);
    }

    auto *side = new QVBoxLayout;
    side->addWidget(types);
    side->addWidget(rotate);
    side->addWidget(elevate);
    side->addWidget(reset);
    side->addLayout(readouts);
    side->addStretch();
    side->addWidget(exit);
    auto *top = new QHBoxLayout;
    // A stretch of 1 gives the chart all spare width while the side column keeps its size.
    top->addWidget(m_view, 1);
    top->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(hint);

    // Any selection, clearing or type change updates the window through this connection.
    connect(&model, &MapChartModel::readoutsChanged, this, &ChartWindow::showState);
    connect(m_view, &MapChartView::pointClicked, this, [this](int series, int point) {
        // The series is selected first: selectSeries empties the load and value readouts, which
        // selectPoint then fills. The RPM labels follow the configuration byte at the moment of
        // the click.
        m_model.selectSeries(series, m_live.values().configByte);
        m_model.selectPoint(series, point);
    });
    showState();
}

QPushButton *ChartWindow::button(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    return b;
}

void ChartWindow::stepView(bool rotate)
{
    // The model holds the angles: the view reports a turn by the mouse as it ends.
    if (rotate)
        m_model.rotateStep();
    else
        m_model.elevateStep();
    // A step also empties the three readouts.
    m_model.clearReadouts();
    showState();
}

void ChartWindow::showState()
{
    for (const auto &t : typeButtons)
        findChild<QPushButton *>(QLatin1String(t.name))
            ->setEnabled(m_model.typeButtonEnabled(t.type));
    findChild<QPushButton *>(ChartControls::rotateButton)->setText(m_model.rotateCaption());
    findChild<QPushButton *>(ChartControls::elevateButton)->setText(m_model.elevateCaption());
    m_readouts[0]->setText(m_model.rpmReadout());
    m_readouts[1]->setText(m_model.loadReadout());
    m_readouts[2]->setText(m_model.valueReadout());
}

void ChartWindow::opened()
{
    // Keyboard focus starts on the exit button.
    findChild<QPushButton *>(ChartControls::exitButton)->setFocus();
}
