/*
 * Builds the main window's menu bar as named QActions whose triggered signals call into the
 * Terminal, its LinkSession or the SatelliteWindows. It also answers whether a key press matches
 * any of those actions' shortcuts. build() adds the menus in bar order and hands the Functions
 * menu to buildFunctions; every connection takes the window as its context, so it goes away with
 * the window. The Record Session entry is a checkable action whose check mark follows the
 * recorder's state, set both by its own handler and by the recorder's recordingChanged signal.
 */
#include "MainMenus.h"

#include "app/MainControls.h"
#include "app/Terminal.h"
#include "common/Operator.h"
#include "MainWindow.h"
#include "SatelliteWindows.h"

#include <QKeyEvent>
#include <QMenuBar>

namespace MainMenus {

namespace {

// Adds a captioned action named for the entry; a shortcut, when given, works in any widget of the
// entry's window rather than only where the menu has focus.
QAction *addEntry(QMenu *menu, const char *name, const QString &caption,
                  const QKeySequence &shortcut = {})
{
    QAction *entry = menu->addAction(caption);
    entry->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        entry->setShortcut(shortcut);
        entry->setShortcutContext(Qt::WindowShortcut);
    }
    return entry;
}

// The Functions menu: the ECU's pages, each the key it sends, and the table and graph.
void buildFunctions(QMenu *functions, MainWindow &window, Terminal &terminal)
{
    using namespace MainControls;
    LinkSession &session = terminal.session();
    // Each page entry sends its key to the session when chosen; separatorAfter closes a group, and
    // the table lists the entries in menu order.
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
        // The key is copied into the lambda because the table lives only for this call; the
        // session, held by the terminal, is taken by reference.
        QObject::connect(addEntry(functions, entry.name, QLatin1String(entry.caption)),
                         &QAction::triggered, &window,
                         [&session, key = entry.key] { session.send(key); });
        // Matrix Tables and Graph 3D sit straight after Load Maps, closed by their own separator.
        if (entry.key == Key::LoadMaps) {
            QObject::connect(addEntry(functions, tableEntry, QStringLiteral("Matrix Tables")),
                             &QAction::triggered, &window,
                             [&terminal] { terminal.openTableView(); });
            QObject::connect(addEntry(functions, graphEntry, QStringLiteral("Graph 3D")),
                             &QAction::triggered, &window, [&terminal] { terminal.showChart(); });
            functions->addSeparator();
        }
        if (entry.separatorAfter)
            functions->addSeparator();
    }
}

} // namespace

void build(MainWindow &window, Terminal &terminal, SatelliteWindows &satellites)
{
    using namespace MainControls;
    LinkSession &session = terminal.session();
    QMenuBar *bar = window.menuBar();
    // Each menu carries its object name, as the entries do.
    const auto menu = [bar](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // With the window as context, the slot runs on the window's thread and is disconnected when
    // the window is destroyed.
    const auto on = [&window](QAction *entry, auto slot) {
        QObject::connect(entry, &QAction::triggered, &window, slot);
    };

    QMenu *file = menu(fileMenu, QStringLiteral("File"));
    on(addEntry(file, tuningTimeEntry, QStringLiteral("Tuning Time")),
       [&terminal] { terminal.showTuningTime(); });
    on(addEntry(file, saveMapsEntry, QStringLiteral("Save Maps"),
                QKeySequence(Qt::CTRL | Qt::Key_M)),
       [&terminal, &satellites] {
           // true: this is the Save Maps entry, not the hidden maps button, which passes false.
           if (terminal.enterMapsWindow(true))
               satellites.openProgrammer(ProgrammerModel::Kind::Maps);
       });
    on(addEntry(file, screenShotsEntry, QStringLiteral("Screen Shots"),
                QKeySequence(Qt::CTRL | Qt::Key_S)),
       [&terminal, &satellites] {
           if (terminal.enterCaptureWindow())
               satellites.openProgrammer(ProgrammerModel::Kind::Capture);
       });
    on(addEntry(file, workshopEntry, QStringLiteral("Map &Workshop")),
       [&satellites] { satellites.openWorkshop(); });
    QAction *record = addEntry(file, recordSessionEntry, QStringLiteral("&Record Session"),
                               QKeySequence(Qt::CTRL | Qt::Key_R));
    record->setCheckable(true);
    SessionRecorder &recorder = terminal.recorder();
    // By the time triggered fires, Qt has already flipped the check mark, so the handler works
    // from the recorder's state and then sets the mark to match it.
    on(record, [&terminal, &recorder, record] {
        if (recorder.recording()) {
            recorder.stop();
        } else if (!terminal.session().linkConnected()) {
            record->setChecked(false);
            terminal.op().message(QStringLiteral("Connect to the E.C.U. first (F1): a recording "
                                                 "takes every screen it sends."),
                                  Operator::Icon::Information);
        } else {
            recorder.start();
        }
        record->setChecked(recorder.recording());
    });
    // Keeps the mark in step whenever the recorder reports a change, including changes this entry
    // did not start.
    QObject::connect(&recorder, &SessionRecorder::recordingChanged, record, &QAction::setChecked);
    on(addEntry(file, logViewerEntry, QStringLiteral("Log &Viewer"),
                QKeySequence(Qt::CTRL | Qt::Key_L)),
       [&satellites] { satellites.openLogViewer(); });
    on(addEntry(file, exitEntry, QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_F4)),
       [&window] { window.close(); });

    QMenu *ports = menu(portsMenu, QStringLiteral("Co&nnect System"));
    on(addEntry(ports, connectEntry, QStringLiteral("Connect System"), QKeySequence(Qt::Key_F1)),
       [&session] { session.connectLink(); });
    ports->addSeparator();
    on(addEntry(ports, propertiesEntry, QStringLiteral("Properties"),
                QKeySequence(Qt::CTRL | Qt::Key_P)),
       [&satellites] { satellites.openPortSettings(); });
    ports->addSeparator();
    on(addEntry(ports, disconnectEntry, QStringLiteral("&Disconnect"),
                QKeySequence(Qt::CTRL | Qt::Key_Q)),
       [&session] { session.disconnectLink(); });

    buildFunctions(menu(functionsMenu, QStringLiteral("F&unctions")), window, terminal);

    // Three entries of the menu bar are commands of their own, not menus.
    const struct
    {
        const char *name, *caption;
        // Pointer to the SatelliteWindows member that opens the command's window.
        void (SatelliteWindows::*open)();
    } commands[] = {{chartEntry, " &3D Chart", &SatelliteWindows::openChartWindow},
                    {gaugesEntry, "&DATA Gauges", &SatelliteWindows::openGauges},
                    {loggerEntry, "Data &LOGGER", &SatelliteWindows::openLogger}};
    for (const auto &c : commands) {
        // An action added to the bar directly is a top-level command with no menu under it.
        QAction *entry = bar->addAction(QLatin1String(c.caption));
        entry->setObjectName(QLatin1String(c.name));
        // The member pointer is copied in because the table is local to build().
        on(entry, [&satellites, open = c.open] { (satellites.*open)(); });
    }

    QMenu *ecuLogger = menu(ecuLoggerMenu, QStringLiteral("&ECU Logger"));
    on(addEntry(ecuLogger, loadEcuLogEntry, QStringLiteral("Load ECU Log")),
       [&terminal] { terminal.loadEcuLog(); });
    ecuLogger->addSeparator();
    on(addEntry(ecuLogger, viewEcuLogEntry, QStringLiteral("View ECU Log")),
       [&terminal, &satellites] {
           // The log is converted before the logger opens, so the shared log already holds it when
           // the logger shows.
           terminal.convertEcuLog();
           satellites.openLogger();
       });

    QMenu *help = menu(helpMenu, QStringLiteral("&Help"));
    on(addEntry(help, quickKeysEntry, QStringLiteral("&Quick keys")),
       [&window] { window.showQuickKeys(); });
    on(addEntry(help, aboutEntry, QStringLiteral("About")), [&window] { window.showAbout(); });
}

// Compares the pressed key, with its modifiers, to the shortcut of every action under the window,
// menus included, whether or not the action is enabled; actions without a shortcut are skipped.
bool isShortcut(const MainWindow &window, const QKeyEvent &key)
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction *entry : window.findChildren<QAction *>())
        if (!entry->shortcut().isEmpty() && entry->shortcut() == pressed)
            return true;
    return false;
}

} // namespace MainMenus
