/*
 * Builds the main window's central panel and returns it. build() stacks the programmer display
 * with its keypad graphic and connection controls, the raw-screen labels, the help texts beside
 * the reference points, the fuel map grid, the map chart, the touch keys, and a lower row of ECU
 * readouts, gauges and touch functions. buildRefPoints, buildDataFrame, buildTable and buildGauges
 * each return one of those frames. Widgets get object names from MainControls, by which they can
 * be found again, as buildGauges does with findChild. Clicks act through the Terminal and
 * SatelliteWindows given to the constructor, with the window as each connection's context.
 */
#include "MainPanelBuilder.h"

#include "app/MainControls.h"
#include "app/Terminal.h"
#include "common/ui/LabelSlot.h"
#include "console/ui/MapChartView.h"
#include "HelpScrollArea.h"
#include "live/ui/GaugeDial.h"
#include "live/ui/LedBar.h"
#include "live/ui/StripChart.h"
#include "MainWindow.h"
#include "SatelliteWindows.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLCDNumber>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <tuple>

namespace {

// Gives a widget its MainControls name and returns it, so it can be created, named and placed in
// one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *label(const char *name, const QString &text = {})
{
    return named(new QLabel(text), name);
}

QGroupBox *frame(const char *name, const QString &caption)
{
    return named(new QGroupBox(caption), name);
}

} // namespace

// m_touch is built from the terminal and later supplies the touch keys strip and the touch
// functions frame.
MainPanelBuilder::MainPanelBuilder(MainWindow &window, Terminal &terminal,
                                   SatelliteWindows &satellites)
    : m_window(window), m_terminal(terminal), m_satellites(satellites), m_touch(terminal)
{
}

// Widgets are created without parents and are taken over by the layouts they join, all of which
// end up on central.
QWidget *MainPanelBuilder::build()
{
    auto *central = new QWidget;
    // The system's fixed-pitch font, so the characters of the display lines, raw screens and
    // readouts line up in columns.
    const QFont fixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    // The programmer display: two 16-character lines.
    auto *display = named(new QFrame, MainControls::programmerDisplay);
    display->setFrameShape(QFrame::StyledPanel);
    auto *displayLayout = new QVBoxLayout(display);
    QFont lcdFont = fixedFont;
    lcdFont.setPointSize(18);
    lcdFont.setBold(true);
    for (const char *name : {MainControls::displayLine1, MainControls::displayLine2}) {
        QLabel *line = label(name);
        line->setFont(lcdFont);
        // Room for 17 of the widest letter, one more than the line's 16 characters, so the frame
        // does not shrink with shorter text.
        line->setMinimumWidth(QFontMetrics(lcdFont).horizontalAdvance(QString(17, u'M')));
        // The window's eventFilter receives the line's events, and the pointing-hand cursor shows
        // that the line can be clicked.
        line->installEventFilter(&m_window);
        line->setCursor(Qt::PointingHandCursor);
        displayLayout->addWidget(line);
    }

    auto *connectButton =
        named(new QPushButton(QStringLiteral("Connect")), MainControls::connectButton);
    // One button both connects and disconnects, through the session's toggleConnection.
    QObject::connect(connectButton, &QPushButton::clicked, &m_window,
                     [&terminal = m_terminal] { terminal.session().toggleConnection(); });
    auto *lamps = new QHBoxLayout;
    for (const char *name : {MainControls::sendLamp, MainControls::receiveLamp}) {
        QLabel *lamp = label(name);
        // The send and receive lamps are fixed 16-pixel squares, followed by the rxData label and
        // a stretch that keeps them at the left.
        lamp->setFixedSize(16, 16);
        lamps->addWidget(lamp);
    }
    lamps->addWidget(label(MainControls::rxData));
    lamps->addStretch();

    auto *keypad = new QGridLayout;
    // The four arrows form a cross in rows 0 to 2 of a three-column grid; PG and REC sit under
    // them in row 3 at the outer columns.
    const struct
    {
        const char *name;
        Qt::ArrowType arrow;
        int row, column;
    } arrows[] = {{MainControls::keypadUp, Qt::UpArrow, 0, 1},
                  {MainControls::keypadLeft, Qt::LeftArrow, 1, 0},
                  {MainControls::keypadRight, Qt::RightArrow, 1, 2},
                  {MainControls::keypadDown, Qt::DownArrow, 2, 1}};
    // The keypad graphic mirrors key presses by its colours; it takes no input itself.
    for (const auto &a : arrows) {
        auto *button = named(new QToolButton, a.name);
        button->setArrowType(a.arrow);
        button->setFocusPolicy(Qt::NoFocus);
        // With no focus and transparent to the mouse, clicks fall through and keyboard focus stays
        // where it was.
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        keypad->addWidget(button, a.row, a.column);
    }
    for (const auto &[name, text, column] : {std::tuple{MainControls::keypadProg, "PG", 0},
                                             std::tuple{MainControls::keypadRec, "REC", 2}}) {
        QLabel *shape = label(name, QLatin1String(text));
        shape->setAlignment(Qt::AlignCenter);
        shape->setFixedSize(28, 18);
        // Without this a label paints no background, so a background colour in its palette would
        // not show.
        shape->setAutoFillBackground(true);
        keypad->addWidget(shape, 3, column);
    }
    keypad->setSpacing(1);
    QLabel *programmer = label(MainControls::programmerLabel, QStringLiteral("Programmer"));
    programmer->setCursor(Qt::PointingHandCursor);
    // As with the display lines, clicks on the label reach the window's eventFilter.
    programmer->installEventFilter(&m_window);

    connectButton->setMinimumWidth(120);
    auto *controls = new QVBoxLayout;
    controls->setSpacing(2);
    auto *buttonsRow = new QHBoxLayout;
    // Stretch 2 against the EXIT button's 1: Connect takes twice EXIT's share of any spare width.
    buttonsRow->addWidget(connectButton, 2);
    auto *exitButton = named(new QPushButton(QStringLiteral("EXIT")), MainControls::exitButton);
    QObject::connect(exitButton, &QPushButton::clicked, &m_window, &QWidget::close);
    buttonsRow->addWidget(exitButton, 1);
    controls->addLayout(buttonsRow);
    controls->addLayout(lamps);
    auto *status = new QHBoxLayout;
    status->addWidget(label(MainControls::currentStatus));
    status->addWidget(label(MainControls::statusCapture));
    controls->addLayout(status);
    controls->addWidget(programmer, 0, Qt::AlignLeft);
    // Hidden buttons of the window's design: the firmware window, the maps window, and
    // leaving transfer mode.
    const struct
    {
        const char *name, *caption;
        std::function<void()> action;
    } hidden[] = {
        {MainControls::firmwareButton, "F",
         [&terminal = m_terminal, &satellites = m_satellites] {
             if (terminal.enterFirmwareWindow())
                 satellites.openProgrammer(ProgrammerModel::Kind::Firmware);
         }},
        {MainControls::mapsButton, MainControls::mapsButton,
         [&terminal = m_terminal, &satellites = m_satellites] {
             // false: the maps window is entered from the hidden button rather than from Save
             // Maps.
             if (terminal.enterMapsWindow(false))
                 satellites.openProgrammer(ProgrammerModel::Kind::Maps);
         }},
        {MainControls::resumeButton, "Resume",
         [&terminal = m_terminal] { terminal.session().resumeStream(false); }},
    };
    for (const auto &h : hidden) {
        auto *button = named(new QPushButton(QLatin1String(h.caption)), h.name);
        // Hidden widgets take no room in the layout, so the controls column looks as it would
        // without them.
        button->setVisible(false);
        QObject::connect(button, &QPushButton::clicked, &m_window, h.action);
        controls->addWidget(button);
    }
    auto *touchDisplay =
        named(new QPushButton(QStringLiteral("Touch Keys")), MainControls::touchKeysButton);
    // The Touch Keys button starts hidden too; the injector dial toggles the same touch display.
    touchDisplay->setVisible(false);
    QObject::connect(touchDisplay, &QPushButton::clicked, &m_window,
                     [&terminal = m_terminal] { terminal.keys().toggleTouchDisplay(); });
    controls->addWidget(touchDisplay);

    auto *top = new QHBoxLayout;
    top->addWidget(display);
    top->addLayout(keypad);
    top->addLayout(controls);
    top->addStretch();

    QLabel *rawScreen = label(MainControls::rawScreen);
    QLabel *rawRef = label(MainControls::rawRef);
    // Plain labels: selectable text would lay out a text document for every screen.
    for (QLabel *raw : {rawScreen, rawRef}) {
        raw->setFont(fixedFont);
        raw->setTextFormat(Qt::PlainText);
    }

    auto *help = frame(MainControls::helpFrame, QStringLiteral("Help Screens"));
    // The three help labels are stacked, with no margins, in one widget that becomes the scroll
    // area's content.
    auto *helpTexts = new QWidget;
    auto *helpTextsLayout = new QVBoxLayout(helpTexts);
    helpTextsLayout->setContentsMargins(0, 0, 0, 0);
    for (const char *name : {MainControls::help1, MainControls::help2, MainControls::help3}) {
        QLabel *text = label(name);
        text->setTextFormat(Qt::PlainText);
        helpTextsLayout->addWidget(text);
    }
    helpTextsLayout->setAlignment(Qt::AlignTop); // room to spare goes below the texts
    auto *helpLayout = new QVBoxLayout(help);
    helpLayout->setContentsMargins(6, 2, 6, 2);
    // HelpScrollArea takes helpTexts as its widget and asks for the texts' full size.
    helpLayout->addWidget(named(new HelpScrollArea(helpTexts), MainControls::helpScroll));

    auto *lower = new QHBoxLayout;
    // ECU Info keeps its natural width; the gauges and the touch functions, stretch 1 each, share
    // what is left equally.
    lower->addWidget(buildDataFrame());
    lower->addWidget(buildGauges(), 1);
    lower->addWidget(m_touch.buildTouchFunctions(), 1);

    auto *layout = new QVBoxLayout(central);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addLayout(top);
    layout->addWidget(rawScreen);
    layout->addWidget(rawRef);
    auto *middle = new QHBoxLayout;
    middle->addWidget(help);
    middle->addWidget(buildRefPoints(), 1);
    layout->addLayout(middle);
    layout->addWidget(buildTable());
    layout->addWidget(named(new QFrame, MainControls::tableSpare)); // only ever hidden
    // The chart draws the terminal's main chart model, the one the Graph 3D entry and the
    // showChart key action load.
    auto *chart = new MapChartView(m_terminal.mainChart());
    chart->setObjectName(MainControls::mapChart);
    chart->setMinimumHeight(160);
    QObject::connect(chart, &MapChartView::mouseReleased, &m_window,
                     [&window = m_window, &terminal = m_terminal] {
                         // After a mouse release on the chart, the window is made active and the
                         // panel hands keyboard focus back to the keyPressed control.
                         window.activateWindow();
                         terminal.panel().focus(MainControls::keyPressed);
                     });
    // Only the chart and the lower row have stretch, so all spare height goes to these two,
    // equally.
    layout->addWidget(chart, 1);
    layout->addWidget(m_touch.buildTouchKeys());
    layout->addLayout(lower, 1);

    // Runs last, once every label of the panel exists.
    LabelSlot::holdLabels(central);
    return central;
}

// Sixteen columns, numbered 1 to 16 in their names and 0 to 15 in the grid: marker on row 0, value
// on row 1, site on row 2; the strip chart below takes all spare height, with the legend beneath
// it.
QWidget *MainPanelBuilder::buildRefPoints()
{
    auto *frame = named(new QGroupBox(QStringLiteral("Refs Points")), MainControls::refPointsFrame);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 1; i <= 16; ++i) {
        auto *marker = new QLabel;
        marker->setObjectName(MainControls::refMarker(i));
        marker->setAlignment(Qt::AlignCenter);
        auto *value = new QLabel;
        value->setObjectName(MainControls::refValue(i));
        value->setAlignment(Qt::AlignCenter);
        value->setFont(fixed);
        // Wide enough for a reading such as 00.000 in the fixed font; the filled background lets a
        // colour in the value's palette show.
        value->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("00.000")));
        value->setAutoFillBackground(true);
        auto *site = new QLabel;
        site->setObjectName(MainControls::refSite(i));
        site->setAlignment(Qt::AlignCenter);
        QFont small = fixed;
        // Site labels use the fixed font at 85% of its size, so 10 pt becomes 8.5 pt.
        small.setPointSizeF(fixed.pointSizeF() * 0.85);
        site->setFont(small);
        grid->addWidget(marker, 0, i - 1);
        grid->addWidget(value, 1, i - 1);
        grid->addWidget(site, 2, i - 1);
    }
    auto *chart = new StripChart(m_terminal.strip1());
    chart->setObjectName(MainControls::refChart);
    auto *layout = new QVBoxLayout(frame);
    layout->addLayout(grid);
    layout->addWidget(chart, 1);
    layout->addWidget(label(MainControls::refLegend));
    return frame;
}

// Each field takes three grid columns (caption, value and capture label), three fields to a grid
// row, under a heading that spans all nine columns.
QWidget *MainPanelBuilder::buildDataFrame()
{
    auto *frame = named(new QGroupBox(QStringLiteral("ECU Info")), MainControls::dataFrame);
    auto *grid = new QGridLayout(frame);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(6, 2, 6, 2);
    // Each readout, and the label beside it that keeps its value when Space captures.
    const struct
    {
        const char *caption;
        const char *name;
        const char *capture;
    } fields[] = {
        {"ECU", MainControls::ecuLabel, nullptr},
        {"RPM", MainControls::rpmLabel, MainControls::rpmCapture},
        {"Load", MainControls::loadLabel, MainControls::loadCapture},
        {"TPS", MainControls::tpsLabel, MainControls::tpsCapture},
        {"AFR", MainControls::afrLabel, MainControls::afrCapture},
        {"Oil", MainControls::oilLabel, MainControls::oilCapture},
        {"Fuel press", MainControls::fuelPressLabel, MainControls::fuelPressCapture},
        {"Flex", MainControls::flexLabel, MainControls::flexCapture},
        {"Alarms", MainControls::alarmsLabel, MainControls::alarmCapture},
        {"Page", MainControls::pageLabel, nullptr},
        {"REF", MainControls::refLabel, nullptr},
        {"Running REF", MainControls::runningRefLabel, MainControls::refCapture},
        {"Aux port", MainControls::auxPortLabel, MainControls::auxPortCapture},
        {"Aux inj", MainControls::auxInjLabel, MainControls::auxInjCapture},
        {"PWM %", MainControls::pwmLabel, MainControls::pwmCapture},
        {"Aux air", MainControls::auxAirLabel, MainControls::auxAirCapture},
        {"Aux input", MainControls::auxInputLabel, nullptr},
        {"Aux input 2", MainControls::auxInput2Label, nullptr},
        {"Aux output", MainControls::auxOutputLabel, MainControls::outputCapture},
        {"Fan", MainControls::fanLabel, nullptr},
        {"Memory", MainControls::memoryLabel, nullptr},
        {"Errors", MainControls::errorsLabel, MainControls::errorsCapture},
        {"MAP sensor", MainControls::mapSensorError, nullptr},
        {"RPM sensor", MainControls::rpmSensorError, nullptr},
        {"TPS sensor", MainControls::tpsSensorError, nullptr},
        {"Water sensor", MainControls::waterSensorError, nullptr},
        {"Air sensor", MainControls::airSensorError, nullptr},
        {"Battery", MainControls::batteryError, nullptr},
        {"TPS cal", MainControls::tpsCalError, nullptr},
    };
    QLabel *heading = label(MainControls::captureHeading, QStringLiteral("-"));
    grid->addWidget(heading, 0, 0, 1, 9);
    // Three fields a row: the frame stays short enough for a laptop's screen.
    constexpr int perRow = 3;
    int row = 0;
    for (const auto &f : fields) {
        const int column = (row % perRow) * 3;
        const int line = row / perRow + 1;
        grid->addWidget(new QLabel(QLatin1String(f.caption)), line, column);
        QLabel *value = label(f.name);
        value->setMinimumWidth(56);
        grid->addWidget(value, line, column + 1);
        if (f.capture) {
            // Only the aux output capture starts with a value, 0; the others start empty.
            QLabel *capture = label(f.capture, qstrcmp(f.capture, MainControls::outputCapture) == 0
                                                   ? QStringLiteral("0")
                                                   : QString());
            capture->setMinimumWidth(44);
            QPalette palette = capture->palette();
            // Captured values are written in dark blue to set them apart from the live readouts.
            palette.setColor(QPalette::WindowText, QColor(0, 0, 160));
            capture->setPalette(palette);
            grid->addWidget(capture, line, column + 2);
        }
        ++row;
    }
    const int next = (row + perRow - 1) / perRow + 1;
    auto *afr = named(new QLCDNumber(5), MainControls::afrDisplay);
    afr->setSegmentStyle(QLCDNumber::Flat);
    afr->setAutoFillBackground(true); // repaints alone, not the frame behind it
    afr->setMinimumHeight(28);
    grid->addWidget(new QLabel(QStringLiteral("Air/Fuel")), next, 0);
    grid->addWidget(afr, next, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Throttle")), next, 3);
    grid->addWidget(named(new LedBar(21), MainControls::tpsBar), next, 4, 1, 5);
    // An empty row two below stretches, so the rows above stay packed at the top when the frame
    // grows taller.
    grid->setRowStretch(next + 2, 1);
    return frame;
}

// A grid of 17 rows by 18 columns: row 0's labels are named by column alone, the others by row and
// column, end columns included.
QWidget *MainPanelBuilder::buildTable()
{
    // The fuel map grid: COL0 holds the load-site labels above the rows; row r (RPMr) has its
    // RPM-site label at both ends and the cells of load sites 1..16 between.
    auto *table = named(new QFrame, MainControls::table);
    table->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(table);
    grid->setSpacing(1);
    grid->setContentsMargins(4, 4, 4, 4);
    QFont cellFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Ninety percent of the fixed font, but never under 8 points: 10 pt gives 9, while 8 pt would
    // give 7.2 and stays 8.
    cellFont.setPointSizeF(qMax(8.0, cellFont.pointSizeF() * 0.9));
    for (int row = 0; row <= 16; ++row) {
        for (int element = 0; element <= 17; ++element) {
            const bool corner = row == 0 && (element == 0 || element == 17);
            auto *cell = new QLabel(corner ? QStringLiteral("Table1") : QString());
            cell->setObjectName(row == 0 ? MainControls::tableHeading(element)
                                         : MainControls::tableCell(row, element));
            cell->setAlignment(Qt::AlignCenter);
            cell->setFont(cellFont);
            const bool isCell = row > 0 && element >= 1 && element <= 16;
            if (isCell) {
                // Cells are sized for a value such as 00.00 plus 4 pixels; the labels around them
                // get white text instead.
                cell->setMinimumWidth(
                    QFontMetrics(cellFont).horizontalAdvance(QStringLiteral("00.00")) + 4);
            } else {
                QPalette palette = cell->palette();
                palette.setColor(QPalette::WindowText, Qt::white);
                cell->setPalette(palette);
            }
            grid->addWidget(cell, row, element);
        }
    }
    return table;
}

// Ten dials, five to a row: dial 7 (Aux inj) lands on row 7 / 5 = 1, column 7 % 5 = 2.
QWidget *MainPanelBuilder::buildGauges()
{
    auto *frame = named(new QGroupBox(QStringLiteral("Data Gauges")), MainControls::gaugesFrame);
    auto *grid = new QGridLayout(frame);
    // In the order of MainControls::dials.
    const struct
    {
        const char *title;
        double top, upper, lower;
    } dials[] = {
        {"RPM x1000", 9, 8, 7},      {"Load", 30, 25, 20},        {"Water", 120, 105, 95},
        {"Air", 100, 80, 60},        {"Battery", 16, 15.5, 14.5}, {"Timing", 50, 45, 35},
        {"Injector", 20, 16, 12},    {"Aux inj", 20, 16, 12},     {"Oil", 100, 80, 60},
        {"Fuel press", 100, 80, 60},
    };
    int i = 0;
    for (const auto &d : dials) {
        // Names come from MainControls::dials by index, so this table must keep that array's order
        // and stay within its length.
        auto *dial = named(new GaugeDial, MainControls::dials[i]);
        dial->setTitle(QLatin1String(d.title));
        dial->setScaleTop(d.top);
        dial->setUpperMark(d.upper);
        dial->setLowerMark(d.lower);
        grid->addWidget(dial, i / 5, i % 5);
        ++i;
    }
    Terminal &terminal = m_terminal;
    // Finds a dial in this frame by its name and runs action on its clicked signal.
    const auto onClick = [&](const char *name, std::function<void()> action) {
        QObject::connect(frame->findChild<GaugeDial *>(QLatin1String(name)), &GaugeDial::clicked,
                         &m_window, std::move(action));
    };
    // The RPM dial goes to the live display's handler, the injector dial toggles the touch
    // display, and the timing dial hands keyboard focus back to the keyPressed control.
    onClick(MainControls::rpmDial, [&terminal] { terminal.live().rpmDialClicked(); });
    onClick(MainControls::injectorDial, [&terminal] { terminal.keys().toggleTouchDisplay(); });
    onClick(MainControls::timingDial,
            [&terminal] { terminal.panel().focus(MainControls::keyPressed); });
    return frame;
}
