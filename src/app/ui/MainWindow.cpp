#include "MainWindow.h"

#include "common/ui/LabelSlot.h"
#include "common/Operator.h"
#include "common/ui/PanelBinder.h"
#include "common/ui/PlaceWindow.h"
#include "common/SoundPlayer.h"
#include "console/ui/ChartWindow.h"
#include "console/HelpTexts.h"
#include "console/ui/MapChartView.h"
#include "link/ui/PortSettingsDialog.h"
#include "live/ui/GaugeDial.h"
#include "live/ui/LedBar.h"
#include "live/ui/StripChart.h"
#include "logging/ui/GaugesWindow.h"
#include "logging/ui/LoggerWindow.h"
#include "logging/PlaybackModel.h"
#include "SplashWindow.h"
#include "app/Terminal.h"
#include "transfer/ui/ProgrammerWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <tuple>

namespace {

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

MainWindow::MainWindow(Terminal &terminal, SoundPlayer &sound, QWidget *parent)
    : QMainWindow(parent), m_terminal(terminal), m_sound(sound)
{
    setObjectName(QStringLiteral("form1"));
    setWindowTitle(QStringLiteral(" Quorvanta Vyn"));
    buildPanel();
    buildMenus();
    connect(&terminal.session(), &LinkSession::firmwareWindowRequested, this,
            [this] { openProgrammer(ProgrammerModel::Kind::Firmware); });
    m_binder = new PanelBinder(terminal.panel(), this);
    m_binder->applyAll();
    terminal.live().setWindowActive(false);
    resize(1200, 860);
}

MainWindow::~MainWindow()
{
    delete m_programmer;
    delete m_chartWindow;
    delete m_logWindow;
}

QAction *MainWindow::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void MainWindow::buildPanel()
{
    auto *central = new QWidget;
    setCentralWidget(central);
    const QFont fixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    // The programmer display: two 16-character lines.
    auto *display = named(new QFrame, "OutPut1");
    display->setFrameShape(QFrame::StyledPanel);
    auto *displayLayout = new QVBoxLayout(display);
    QFont lcdFont = fixedFont;
    lcdFont.setPointSize(18);
    lcdFont.setBold(true);
    for (const char *name : {"LCD_1", "LCD_2"}) {
        QLabel *line = label(name);
        line->setFont(lcdFont);
        line->setMinimumWidth(QFontMetrics(lcdFont).horizontalAdvance(QString(17, u'M')));
        line->installEventFilter(this);
        line->setCursor(Qt::PointingHandCursor);
        displayLayout->addWidget(line);
    }

    auto *connectButton = named(new QPushButton(QStringLiteral("Connect")), "LOGonOFF");
    connect(connectButton, &QPushButton::clicked, this,
            [this] { m_terminal.session().toggleConnection(); });
    auto *lamps = new QHBoxLayout;
    for (const char *name : {"led1", "led2"}) {
        QLabel *lamp = label(name);
        lamp->setFixedSize(16, 16);
        lamps->addWidget(lamp);
    }
    lamps->addWidget(label("RxData_Label"));
    lamps->addStretch();

    auto *keypad = new QGridLayout;
    const struct
    {
        const char *name;
        Qt::ArrowType arrow;
        int row, column;
    } arrows[] = {{"button_up", Qt::UpArrow, 0, 1},
                  {"button_left", Qt::LeftArrow, 1, 0},
                  {"button_right", Qt::RightArrow, 1, 2},
                  {"button_down", Qt::DownArrow, 2, 1}};
    // The keypad graphic mirrors key presses by its colours; it takes no input itself.
    for (const auto &a : arrows) {
        auto *button = named(new QToolButton, a.name);
        button->setArrowType(a.arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        keypad->addWidget(button, a.row, a.column);
    }
    for (const auto &[name, text, column] :
         {std::tuple{"button_prog", "PG", 0}, std::tuple{"Button_REC", "REC", 2}}) {
        QLabel *shape = label(name, QLatin1String(text));
        shape->setAlignment(Qt::AlignCenter);
        shape->setFixedSize(28, 18);
        shape->setAutoFillBackground(true);
        keypad->addWidget(shape, 3, column);
    }
    keypad->setSpacing(1);
    QLabel *programmer = label("Programmer", QStringLiteral("Programmer"));
    programmer->setCursor(Qt::PointingHandCursor);
    programmer->installEventFilter(this);

    connectButton->setMinimumWidth(120);
    auto *controls = new QVBoxLayout;
    controls->setSpacing(2);
    auto *buttonsRow = new QHBoxLayout;
    buttonsRow->addWidget(connectButton, 2);
    auto *exitButton = named(new QPushButton(QStringLiteral("EXIT")), "EXITmain");
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    buttonsRow->addWidget(exitButton, 1);
    controls->addLayout(buttonsRow);
    controls->addLayout(lamps);
    auto *status = new QHBoxLayout;
    status->addWidget(label("Current_Status"));
    status->addWidget(label("Status_Capture"));
    controls->addLayout(status);
    controls->addWidget(programmer, 0, Qt::AlignLeft);
    // Hidden buttons of the window's design: the firmware window, the maps window, and
    // leaving transfer mode.
    const struct
    {
        const char *name, *caption;
        std::function<void()> action;
    } hidden[] = {
        {"Flash", "F",
         [this] {
             if (m_terminal.enterFirmwareWindow())
                 openProgrammer(ProgrammerModel::Kind::Firmware);
         }},
        {"Pause", "Pause",
         [this] {
             if (m_terminal.enterMapsWindow(false))
                 openProgrammer(ProgrammerModel::Kind::Maps);
         }},
        {"PauseOFF", "Resume", [this] { m_terminal.session().resumeStream(false); }},
    };
    for (const auto &h : hidden) {
        auto *button = named(new QPushButton(QLatin1String(h.caption)), h.name);
        button->setVisible(false);
        connect(button, &QPushButton::clicked, this, h.action);
        controls->addWidget(button);
    }
    auto *touchDisplay = named(new QPushButton(QStringLiteral("Touch Keys")), "TOUCH_Display");
    touchDisplay->setVisible(false);
    connect(touchDisplay, &QPushButton::clicked, this,
            [this] { m_terminal.keys().toggleTouchDisplay(); });
    controls->addWidget(touchDisplay);

    auto *top = new QHBoxLayout;
    top->addWidget(display);
    top->addLayout(keypad);
    top->addLayout(controls);
    top->addStretch();

    QLabel *rawScreen = label("BuFFer_Out");
    QLabel *rawRef = label("REFs_OUTput");
    // Plain labels: selectable text would lay out a text document for every screen.
    for (QLabel *raw : {rawScreen, rawRef}) {
        raw->setFont(fixedFont);
        raw->setTextFormat(Qt::PlainText);
    }

    auto *help = frame("Frame1", QStringLiteral("Help Screens"));
    auto *helpLayout = new QVBoxLayout(help);
    for (const char *name : {"HELP_Label1", "HELP_Label2", "HELP_Label3"}) {
        QLabel *text = label(name);
        text->setTextFormat(Qt::PlainText);
        // On a small screen the help gives its room first: its lines are cut, not readouts.
        text->setMinimumWidth(100);
        helpLayout->addWidget(text);
    }

    auto *lower = new QHBoxLayout;
    lower->addWidget(buildDataFrame());
    lower->addWidget(buildGauges(), 1);
    lower->addWidget(buildTouchFunctions(), 1);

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
    layout->addWidget(named(new QFrame, "TABLE_LOAD2")); // only ever hidden
    auto *chart = new MapChartView(m_terminal.mainChart());
    chart->setObjectName(QStringLiteral("MSChart1"));
    chart->setMinimumHeight(160);
    connect(chart, &MapChartView::mouseReleased, this, [this] {
        activateWindow();
        m_terminal.panel().focus(QStringLiteral("Key_Pressed"));
    });
    layout->addWidget(chart, 1);
    layout->addWidget(buildTouchKeys());
    layout->addLayout(lower, 1);

    auto *keyPressed = named(new QLineEdit, "Key_Pressed");
    keyPressed->setReadOnly(true);
    keyPressed->setMaximumWidth(60);
    statusBar()->addPermanentWidget(keyPressed);
    LabelSlot::holdLabels(central);
}

QWidget *MainWindow::buildRefPoints()
{
    auto *frame = named(new QGroupBox(QStringLiteral("Refs Points")), "REFs_Frame");
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 1; i <= 16; ++i) {
        auto *marker = new QLabel;
        marker->setObjectName(QStringLiteral("current_%1").arg(i));
        marker->setAlignment(Qt::AlignCenter);
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("REFS_%1").arg(i));
        value->setAlignment(Qt::AlignCenter);
        value->setFont(fixed);
        value->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("00.000")));
        value->setAutoFillBackground(true);
        auto *site = new QLabel;
        site->setObjectName(QStringLiteral("points_%1").arg(i));
        site->setAlignment(Qt::AlignCenter);
        QFont small = fixed;
        small.setPointSizeF(fixed.pointSizeF() * 0.85);
        site->setFont(small);
        grid->addWidget(marker, 0, i - 1);
        grid->addWidget(value, 1, i - 1);
        grid->addWidget(site, 2, i - 1);
    }
    auto *chart = new StripChart(m_terminal.strip1());
    chart->setObjectName(QStringLiteral("Strip1"));
    auto *layout = new QVBoxLayout(frame);
    layout->addLayout(grid);
    layout->addWidget(chart, 1);
    layout->addWidget(label("Label_refs"));
    return frame;
}

QWidget *MainWindow::buildDataFrame()
{
    auto *frame = named(new QGroupBox(QStringLiteral("ECU Info")), "DataFRAME");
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
        {"ECU", "ECU_label", nullptr},
        {"RPM", "RPM_label", "RPM_Capture"},
        {"Load", "LOAD_Label", "LOAD_Capture"},
        {"TPS", "TPS_Label", "TPS_Capture"},
        {"AFR", "AFR_LABEL", "AFR_Capture"},
        {"Oil", "OIL_Label", "OIL_Capture"},
        {"Fuel press", "FueLp_Label", "FUELp_Capture"},
        {"Flex", "FleX_Label", "FleX_Capture"},
        {"Alarms", "Alarms_Label", "Alarm_Capture"},
        {"Page", "PAGE_Label", nullptr},
        {"REF", "REF_Label", nullptr},
        {"Running REF", "REF_Point_Label", "REF_Capture"},
        {"Aux port", "AuxPORT_label", "AUXport_Capture"},
        {"Aux inj", "AuxINJ_label", "AUXinj_Capture"},
        {"PWM %", "PWM_Label", "PWM_Capture"},
        {"Aux air", "AUXair_Label", "AUXair_Capture"},
        {"Aux input", "AUXinp_label", nullptr},
        {"Aux input 2", "AuxLabelINP2", nullptr},
        {"Aux output", "AUXout_label", "OUTput_Capture"},
        {"Fan", "FanON_Label", nullptr},
        {"Memory", "MeMory_LABEL", nullptr},
        {"Errors", "Errors_Label", "ERRORS_Capture"},
        {"MAP sensor", "ERROR_Map", nullptr},
        {"RPM sensor", "ERROR_Rpm", nullptr},
        {"TPS sensor", "ERROR_Tps", nullptr},
        {"Water sensor", "ERROR_Wat", nullptr},
        {"Air sensor", "ERROR_Air", nullptr},
        {"Battery", "ERROR_Bat", nullptr},
        {"TPS cal", "ERROR_TPScal", nullptr},
    };
    QLabel *heading = label("CAPTure_Label", QStringLiteral("-"));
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
            QLabel *capture =
                label(f.capture,
                      qstrcmp(f.capture, "OUTput_Capture") == 0 ? QStringLiteral("0") : QString());
            capture->setMinimumWidth(44);
            QPalette palette = capture->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 160));
            capture->setPalette(palette);
            grid->addWidget(capture, line, column + 2);
        }
        ++row;
    }
    const int next = (row + perRow - 1) / perRow + 1;
    auto *afr = named(new QLCDNumber(5), "AFR_DISplay");
    afr->setSegmentStyle(QLCDNumber::Flat);
    afr->setAutoFillBackground(true); // repaints alone, not the frame behind it
    afr->setMinimumHeight(28);
    grid->addWidget(new QLabel(QStringLiteral("Air/Fuel")), next, 0);
    grid->addWidget(afr, next, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Throttle")), next, 3);
    grid->addWidget(named(new LedBar(21), "LED_TPS"), next, 4, 1, 5);
    grid->setRowStretch(next + 2, 1);
    return frame;
}

QWidget *MainWindow::buildTable()
{
    // The fuel map grid: COL0 holds the load-site labels above the rows; row r (RPMr) has its
    // RPM-site label at both ends and the cells of load sites 1..16 between.
    auto *table = named(new QFrame, "TABLE_LOAD1");
    table->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(table);
    grid->setSpacing(1);
    grid->setContentsMargins(4, 4, 4, 4);
    QFont cellFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    cellFont.setPointSizeF(qMax(8.0, cellFont.pointSizeF() * 0.9));
    for (int row = 0; row <= 16; ++row) {
        for (int element = 0; element <= 17; ++element) {
            const bool corner = row == 0 && (element == 0 || element == 17);
            auto *cell = new QLabel(corner ? QStringLiteral("Table1") : QString());
            cell->setObjectName(row == 0 ? QStringLiteral("COL0_%1").arg(element)
                                         : QStringLiteral("RPM%1_%2").arg(row).arg(element));
            cell->setAlignment(Qt::AlignCenter);
            cell->setFont(cellFont);
            const bool isCell = row > 0 && element >= 1 && element <= 16;
            if (isCell) {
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

QWidget *MainWindow::buildGauges()
{
    auto *frame = named(new QGroupBox(QStringLiteral("Data Gauges")), "GaugesFrame");
    auto *grid = new QGridLayout(frame);
    const struct
    {
        const char *name;
        const char *title;
        double top, upper, lower;
    } dials[] = {
        {"Car5", "RPM x1000", 9, 8, 7},      {"Car7", "Load", 30, 25, 20},
        {"Car3", "Water", 120, 105, 95},     {"Car2", "Air", 100, 80, 60},
        {"Car4", "Battery", 16, 15.5, 14.5}, {"Car6", "Timing", 50, 45, 35},
        {"Car8", "Injector", 20, 16, 12},    {"Car9", "Aux inj", 20, 16, 12},
        {"Car10", "Oil", 100, 80, 60},       {"Car11", "Fuel press", 100, 80, 60},
    };
    int i = 0;
    for (const auto &d : dials) {
        auto *dial = named(new GaugeDial, d.name);
        dial->setTitle(QLatin1String(d.title));
        dial->setScaleTop(d.top);
        dial->setUpperMark(d.upper);
        dial->setLowerMark(d.lower);
        grid->addWidget(dial, i / 5, i % 5);
        ++i;
    }
    LiveDisplay &live = m_terminal.live();
    for (GaugeDial *dial : frame->findChildren<GaugeDial *>()) {
        if (dial->objectName() == u"Car5")
            connect(dial, &GaugeDial::clicked, this, [&live] { live.rpmDialClicked(); });
        else if (dial->objectName() == u"Car8")
            connect(dial, &GaugeDial::clicked, this,
                    [this] { m_terminal.keys().toggleTouchDisplay(); });
        else if (dial->objectName() == u"Car6")
            connect(dial, &GaugeDial::clicked, this,
                    [this] { m_terminal.panel().focus(QStringLiteral("Key_Pressed")); });
    }
    return frame;
}

void MainWindow::TouchGrid::add(QPushButton *button)
{
    button->setMinimumWidth(40);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    if (minimumHeight > 0)
        button->setMinimumHeight(minimumHeight);
    grid->addWidget(button, count / columns, count % columns);
    ++count;
}

QPushButton *MainWindow::touchButton(const char *name, const QString &caption,
                                     std::function<void()> action)
{
    // Touch keys take no focus: the keyboard stays with the key map.
    auto *button = new QPushButton(caption);
    if (name)
        button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        action();
        m_terminal.panel().focus(QStringLiteral("Key_Pressed"));
    });
    return button;
}

void MainWindow::addTouchKeys(TouchGrid &panel,
                              std::initializer_list<std::pair<const char *, Key>> keys)
{
    LinkSession &session = m_terminal.session();
    for (const auto &[caption, key] : keys)
        panel.add(touchButton(nullptr, QLatin1String(caption),
                              [&session, key = key] { session.send(key); }));
}

QWidget *MainWindow::buildTouchKeys()
{
    auto *frame = named(new QGroupBox(QStringLiteral("Touch Keys")), "AFRgauge");
    TouchGrid panel{new QGridLayout(frame), 10};
    KeyController &keys = m_terminal.keys();
    LinkSession &session = m_terminal.session();
    panel.add(touchButton("TOUCH_Func", QStringLiteral("Touch Func"),
                          [&keys] { keys.touchFunctions(); }));
    panel.add(touchButton("Space_touch", QStringLiteral("Space"), [&keys] { keys.space(); }));
    const struct
    {
        const char *name, *caption;
        Key key;
    } sending[] = {{"UP_touch", "Up", Key::Up},
                   {"DN_touch", "Dn", Key::Down},
                   {"Left_touch", "<", Key::Left},
                   {"Right_touch", ">", Key::Right},
                   {"PG_touch", "PG", Key::ProgView}};
    for (const auto &t : sending)
        panel.add(touchButton(t.name, QLatin1String(t.caption),
                              [&session, key = t.key] { session.send(key); }));
    panel.add(touchButton("REC_touch", QStringLiteral("Rec"), [&keys] {
        if (keys.toggleQuickLog)
            keys.toggleQuickLog();
    }));
    panel.add(touchButton("CommandT", QStringLiteral("'T'"), [&keys, &session] {
        if (session.linkConnected() && keys.openTableView)
            keys.openTableView();
    }));
    // The remaining touch keys act as the keyboard key of the same caption.
    addTouchKeys(panel, {{"O", Key::Options},
                         {"'A'", Key::AccelPump},
                         {"S", Key::Setup},
                         {"X", Key::AuxOutputs},
                         {"L", Key::LoadMaps},
                         {"'D'", Key::DataScreens},
                         {"pgUP", Key::PageUp},
                         {"+", Key::Increment},
                         {"pgDN", Key::PageDown},
                         {"-", Key::Decrement}});
    return frame;
}

QWidget *MainWindow::buildTouchFunctions()
{
    auto *frame = named(new QGroupBox(QStringLiteral("Touch Functions")), "TouchFuncDisplay");
    TouchGrid panel{new QGridLayout(frame), 5, 48};
    KeyController &keys = m_terminal.keys();
    panel.add(
        touchButton("Command15", QStringLiteral("'D'"), [&keys] { keys.touchFunctionKey(u'd'); }));
    panel.add(touchButton("Command21", QStringLiteral("Space"),
                          [&keys] { keys.touchFunctionKey(u'i'); }));
    addTouchKeys(panel, {{"PG", Key::ProgView},
                         {"Up", Key::Up},
                         {"Dn", Key::Down},
                         {"<", Key::Left},
                         {">", Key::Right},
                         {"+", Key::Increment},
                         {"-", Key::Decrement},
                         {"pgUP", Key::PageUp},
                         {"pgDN", Key::PageDown},
                         {"L", Key::LoadMaps},
                         {"X", Key::AuxOutputs},
                         {"S", Key::Setup},
                         {"'A'", Key::AccelPump},
                         {"O", Key::Options}});
    return frame;
}

QAction *MainWindow::addEntry(QMenu *menu, const char *name, const QString &caption,
                              const QKeySequence &shortcut)
{
    QAction *entry = menu->addAction(caption);
    entry->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        entry->setShortcut(shortcut);
        entry->setShortcutContext(Qt::WindowShortcut);
    }
    return entry;
}

void MainWindow::buildMenus()
{
    LinkSession &session = m_terminal.session();
    auto menu = [this](const char *name, const QString &caption) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu *file = menu("file", QStringLiteral("File"));
    connect(addEntry(file, "TuningTime", QStringLiteral("Tuning Time")), &QAction::triggered, this,
            [this] { m_terminal.showTuningTime(); });
    connect(addEntry(file, "Save_Maps", QStringLiteral("Save Maps"),
                     QKeySequence(Qt::CTRL | Qt::Key_M)),
            &QAction::triggered, this, [this] {
                if (m_terminal.enterMapsWindow(true))
                    openProgrammer(ProgrammerModel::Kind::Maps);
            });
    connect(addEntry(file, "ScreenShots", QStringLiteral("Screen Shots"),
                     QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] {
                if (m_terminal.enterCaptureWindow())
                    openProgrammer(ProgrammerModel::Kind::Capture);
            });
    connect(addEntry(file, "exit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_F4)),
            &QAction::triggered, this, &QWidget::close);

    QMenu *ports = menu("ports", QStringLiteral("Co&nnect System"));
    connect(addEntry(ports, "COM1", QStringLiteral("Connect System"), QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, [&session] { session.connectLink(); });
    ports->addSeparator();
    connect(addEntry(ports, "properties", QStringLiteral("Properties"),
                     QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &MainWindow::openPortSettings);
    ports->addSeparator();
    connect(addEntry(ports, "disconnect", QStringLiteral("&Disconnect"),
                     QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, [&session] { session.disconnectLink(); });

    QMenu *functions = menu("Main_Functions", QStringLiteral("F&unctions"));
    const struct
    {
        const char *name;
        const char *caption;
        Key key;
        bool separatorAfter;
    } pageEntries[] = {
        {"menu_Fuel", "Load Maps", Key::LoadMaps, false},
        {"menu_Ignition", "Ignition Maps", Key::IgnitionMaps, false},
        {"Fuel_correction_maps", "Fuel Maps", Key::FuelMaps, false},
        {"menu_Pump", "Accel Pump", Key::AccelPump, false},
        {"TempMaps", "Temp Maps", Key::TempMaps, false},
        {"menu_aux", "Aux Outputs", Key::AuxOutputs, true},
        {"Menu_Options", "Options", Key::Options, false},
        {"Menu_Setup", "Setup", Key::Setup, false},
        {"Menu_ECU", "ECU Setup", Key::EcuSetup, true},
        {"Menu_DATA", "DATA Screens", Key::DataScreens, false},
        {"Menu_Start", "Start Screen", Key::MainScreen, false},
    };
    for (const auto &entry : pageEntries) {
        connect(addEntry(functions, entry.name, QLatin1String(entry.caption)), &QAction::triggered,
                this, [&session, key = entry.key] { session.send(key); });
        if (qstrcmp(entry.name, "menu_Fuel") == 0) {
            connect(addEntry(functions, "MatrixTable", QStringLiteral("Matrix Tables")),
                    &QAction::triggered, this, [this] { m_terminal.table().open(); });
            connect(addEntry(functions, "Graph3D", QStringLiteral("Graph 3D")), &QAction::triggered,
                    this,
                    [this] { m_terminal.chartLoader().showOnMainWindow(m_terminal.mainChart()); });
            functions->addSeparator();
        }
        if (entry.separatorAfter)
            functions->addSeparator();
    }

    // Three entries of the menu bar are commands of their own, not menus.
    for (const auto &[name, caption] :
         {std::pair{"Chart3d", " &3D Chart"}, std::pair{"Gauges", "&DATA Gauges"},
          std::pair{"logger", "Data &LOGGER"}})
        menuBar()->addAction(QLatin1String(caption))->setObjectName(QLatin1String(name));
    connect(action(QStringLiteral("Chart3d")), &QAction::triggered, this,
            &MainWindow::openChartWindow);
    connect(action(QStringLiteral("logger")), &QAction::triggered, this, &MainWindow::openLogger);
    connect(action(QStringLiteral("Gauges")), &QAction::triggered, this, &MainWindow::openGauges);
    QMenu *ecuLogger = menu("ECUlogger", QStringLiteral("&ECU Logger"));
    connect(addEntry(ecuLogger, "LoadLOG", QStringLiteral("Load ECU Log")), &QAction::triggered,
            this, [&session] {
                session.receiver().ecuLogText.clear();
                session.send(Key::LoadEcuLog);
            });
    ecuLogger->addSeparator();
    connect(addEntry(ecuLogger, "ViewLog", QStringLiteral("View ECU Log")), &QAction::triggered,
            this, [this] {
                m_terminal.convertEcuLog();
                openLogger();
            });

    QMenu *help = menu("Help", QStringLiteral("&Help"));
    connect(addEntry(help, "hotkeys", QStringLiteral("&Quick keys")), &QAction::triggered, this,
            &MainWindow::showQuickKeys);
    connect(addEntry(help, "About", QStringLiteral("About")), &QAction::triggered, this,
            &MainWindow::showAbout);
}

bool MainWindow::isMenuShortcut(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction *entry : findChildren<QAction *>())
        if (!entry->shortcut().isEmpty() && entry->shortcut() == pressed)
            return true;
    return false;
}

void MainWindow::openProgrammer(ProgrammerModel::Kind kind)
{
    if (m_programmer)
        return; // one programmer window at a time
    auto *model =
        new ProgrammerModel(kind, m_terminal.session(), m_terminal.transfer(), m_terminal.panel(),
                            m_terminal.screenCapture(), m_terminal.clock(), m_terminal.op());
    model->setFileFolder(QCoreApplication::applicationDirPath());
    auto *window = new ProgrammerWindow(*model, this);
    model->setParent(window);
    m_programmer = window;
    connect(window, &ProgrammerWindow::left, this, [this] {
        m_programmer = nullptr; // it is deleted later; another may open now
        m_terminal.panel().focus(QStringLiteral("Key_Pressed"));
    });
    window->open();
}

void MainWindow::openLogger()
{
    if (m_logWindow && m_logWindow->isVisible())
        return;
    auto *window = new LoggerWindow(m_terminal.logger(), this);
    m_terminal.logger().setFileFolder(QCoreApplication::applicationDirPath());
    m_logWindow = window;
    window->open();
}

void MainWindow::openGauges()
{
    if (m_logWindow && m_logWindow->isVisible())
        return;
    auto *model =
        new PlaybackModel(m_terminal.session(), m_terminal.live(), m_terminal.sharedLog());
    auto *window = new GaugesWindow(*model, this);
    model->setParent(window);
    m_logWindow = window;
    window->open();
}

void MainWindow::openChartWindow()
{
    if (m_chartWindow || !m_terminal.chartLoader().prepareWindow(m_terminal.windowChart()))
        return;
    const LiveDisplay &live = m_terminal.live();
    auto *window = new ChartWindow(m_terminal.windowChart(), this,
                                   [&live] { return live.values().configByte; });
    m_chartWindow = window;
    window->open();
}

void MainWindow::openPortSettings()
{
    if (!m_terminal.panel().isEnabled(QStringLiteral("properties")))
        return;
    auto *dialog = new PortSettingsDialog(m_terminal.session(), m_terminal.op(), this);
    dialog->show();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        m_terminal.live().setWindowActive(active);
        if (active) {
            m_terminal.session().receiver().refHandled = false; // redraw the page
            m_terminal.session().setSweepBusy(false);
        } else {
            m_terminal.session().setQuickLogActive(false);
        }
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::showQuickKeys()
{
    // Keys typed for the box must not reach the ECU.
    m_keyPreview = false;
    m_terminal.op().message(HelpTexts::quickKeys(), Operator::Icon::None,
                            QApplication::applicationDisplayName());
    m_keyPreview = true;
}

void MainWindow::showAbout()
{
    if (m_terminal.keys().toggleQuickLog)
        m_terminal.keys().toggleQuickLog();
    auto *about = new SplashWindow(true, this);
    about->setWindowModality(Qt::NonModal);
    about->showCentred();
}

QString MainWindow::startSoundPath()
{
    // Beside the program in a build; in the program's data folder once installed.
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString &candidate :
         {program.filePath(QStringLiteral("driveby.wav")),
          program.filePath(QStringLiteral("../share/quorvanta/driveby.wav"))})
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    qWarning("The start sound driveby.wav was not found beside the program or in "
             "../share/quorvanta.");
    return program.filePath(QStringLiteral("driveby.wav"));
}

void MainWindow::placeAndShow()
{
    // The layout shown at start (its hidden frames) before the size is taken.
    m_binder->flush();
    showPlaced(this, WindowPlacement::mainWindow);
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // After a new layout (a frame shown or hidden) the window keeps inside the screen.
    if (event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, [this] { keepInside(this); }, Qt::QueuedConnection);
    return handled;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Keys reach the key map before any control: watch the window's own key events.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    rememberPlacement(this);
    m_terminal.closeLink();
    m_terminal.journal().discard(); // a clean end: nothing to offer back next time
    hide();
    auto *farewell = new SplashWindow(true);
    farewell->showCentred();
    m_sound.playToEnd(startSoundPath());
    farewell->close();
    event->accept();
    QApplication::closeAllWindows();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched == windowHandle()) {
        if (!m_keyPreview)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const int virtualKey = KeyMap::virtualKeyOf(key->key());
        if (virtualKey == 0)
            return false;
        // A menu's shortcut (Ctrl+P, Ctrl+Q, ...) is never an ECU key, even while its entry is
        // disabled and the shortcut does nothing.
        if (type == QEvent::KeyPress && isMenuShortcut(*key))
            return false;
        if (type == QEvent::KeyPress)
            return m_terminal.keys().keyDown(virtualKey);
        m_terminal.keys().keyUp(virtualKey);
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        const QString name = watched->objectName();
        if (name == u"LCD_1" || name == u"LCD_2") {
            m_terminal.session().programmerDisplayClicked();
            return true;
        }
        if (name == u"Programmer") {
            m_terminal.keys().toggleRawReadouts();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
