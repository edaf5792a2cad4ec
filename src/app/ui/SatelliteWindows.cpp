/*
 * Opens the windows launched from the main window and keeps each in a QPointer, so a window that
 * has closed and been deleted reads as null and the next call builds a new one. The programmer,
 * gauges and workshop windows are built on models or sources drawn from the Terminal, and each
 * window takes ownership of its model through setParent. The logger and the gauges window share
 * one slot, so a visible one blocks opening the other. A workshop burn request goes through
 * SafeBurn, then the maps programmer window, opened through the terminal when none is open. A log
 * viewer's playback is wired once to a gauges model.
 */
#include "SatelliteWindows.h"

#include "app/MainControls.h"
#include "app/Terminal.h"
#include "common/Operator.h"
#include "console/MapLabels.h"
#include "console/ui/ChartWindow.h"
#include "link/ui/PortSettingsDialog.h"
#include "live/LiveDisplay.h"
#include "live/PageModel.h"
#include "logging/PlaybackModel.h"
#include "logging/ui/GaugesWindow.h"
#include "logging/ui/LoggerWindow.h"
#include "maps/ui/MapWorkshop.h"
#include "maps/WorkshopSources.h"
#include "recording/RecordingPlayer.h"
#include "recording/SessionRecorder.h"
#include "recording/ui/LogViewer.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/SafeBurn.h"
#include "transfer/ui/ProgrammerWindow.h"

#include <QCoreApplication>

namespace {

// The map workshop's questions, answered by the running terminal.
class TerminalWorkshopSources final : public WorkshopSources
{
public:
    explicit TerminalWorkshopSources(Terminal &terminal) : m_terminal(terminal) {}

    // Each answer reads the terminal at call time, so the workshop sees the latest read map, sent
    // block and labels rather than a copy taken when it opened.
    QString lastReadMap() const override { return m_terminal.transfer().lastReadMap; }
    QString sentFuelMap() const override { return m_terminal.sentMapBlock(); }
    std::pair<QStringList, QStringList> fuelSites() const override
    {
        LiveDisplay &live = m_terminal.live();
        // The first list comes from the live configuration byte through MapLabels, the second from
        // the live load labels.
        return {MapLabels::tableRows(live.values().configByte), live.loadLabels().labels()};
    }

private:
    Terminal &m_terminal;
};

} // namespace

// The main window is the QObject parent, so this object goes when the main window does if it is
// not deleted first.
SatelliteWindows::SatelliteWindows(Terminal &terminal, QWidget *mainWindow)
    : QObject(mainWindow), m_terminal(terminal),
      m_workshopSources(std::make_unique<TerminalWorkshopSources>(terminal)),
      m_mainWindow(mainWindow)
{
}

// Deleting a null QPointer does nothing, so a window already closed and deleted is skipped.
SatelliteWindows::~SatelliteWindows()
{
    delete m_programmer;
    delete m_chartWindow;
    delete m_logWindow;
    delete m_workshop;
    delete m_logViewer;
}

void SatelliteWindows::openProgrammer(ProgrammerModel::Kind kind)
{
    // A second request returns without raising the open window.
    if (m_programmer)
        return; // one programmer window at a time
    auto *model =
        new ProgrammerModel(kind, m_terminal.session(), m_terminal.transfer(), m_terminal.lamps(),
                            m_terminal.screenCapture(), m_terminal.clock(), m_terminal.op());
    model->setFileFolder(QCoreApplication::applicationDirPath());
    auto *window = new ProgrammerWindow(*model, m_mainWindow);
    // The window owns the model from here, so closing and deleting the window also deletes the
    // model.
    model->setParent(window);
    m_programmer = window;
    // The grid editor opens over the programmer window rather than over the main window.
    connect(model, &ProgrammerModel::editAsGridRequested, this,
            [this, window](const QString &text) { openWorkshop(text, window); });
    connect(window, &ProgrammerWindow::left, this, [this] {
        // Clearing the slot here lets openProgrammer and burnFromWorkshop see that no programmer
        // is open before the deferred delete runs.
        m_programmer = nullptr; // it is deleted later; another may open now
        m_terminal.panel().focus(MainControls::keyPressed);
    });
    window->open();
}

void SatelliteWindows::openLogger()
{
    // A hidden logger or gauges window does not block: its slot is overwritten by the new window.
    if (m_logWindow && m_logWindow->isVisible())
        return;
    auto *window = new LoggerWindow(m_terminal.logger(), m_mainWindow);
    // The logger's file folder is set to the application directory before the window is opened.
    m_terminal.logger().setFileFolder(QCoreApplication::applicationDirPath());
    m_logWindow = window;
    window->open();
}

void SatelliteWindows::openGauges()
{
    openGaugesOver(m_mainWindow);
}

PlaybackModel *SatelliteWindows::openGaugesOver(QWidget *mainWindow)
{
    // The null return tells playViewerOnGauges that no new gauges window was made for it.
    if (m_logWindow && m_logWindow->isVisible())
        return nullptr;
    auto *model =
        new PlaybackModel(m_terminal.session(), m_terminal.live(), m_terminal.sharedLog());
    // With a null parent, as from playViewerOnGauges, the window stands on its own instead of over
    // the main window.
    auto *window = new GaugesWindow(*model, mainWindow);
    model->setParent(window);
    m_logWindow = window;
    window->open();
    return model;
}

void SatelliteWindows::openChartWindow()
{
    // No window opens when one is already open or when the chart loader does not prepare the
    // terminal's window chart, which the new window then shows.
    if (m_chartWindow || !m_terminal.chartLoader().prepareWindow(m_terminal.windowChart()))
        return;
    auto *window = new ChartWindow(m_terminal.windowChart(), m_terminal.live(), m_mainWindow);
    m_chartWindow = window;
    window->open();
}

void SatelliteWindows::openWorkshop(const QString &text, QWidget *over)
{
    // The workshop is built once; later calls reuse it and only raise, activate and load text into
    // it.
    if (!m_workshop) {
        auto *workshop = new MapWorkshop(m_terminal.op(), *m_workshopSources,
                                         {SafeBurn::defaultBackupFolder(),
                                          QCoreApplication::applicationDirPath(),
                                          SessionRecorder::defaultFolder()},
                                         over ? over : m_mainWindow);
        // The workshop's burn button reaches burnFromWorkshop through this connection.
        connect(workshop, &MapWorkshop::burnRequested, this, &SatelliteWindows::burnFromWorkshop);
        m_workshop = workshop;
        workshop->open();
    }
    // The workshop slot is only filled with a MapWorkshop, built above.
    auto *workshop = static_cast<MapWorkshop *>(m_workshop.data());
    workshop->raise();
    workshop->activateWindow();
    // Empty text just brings the workshop forward; other text replaces its map under the given
    // caption.
    if (!text.isEmpty())
        workshop->openReplacing(text, QStringLiteral("The maps window's map"));
}

void SatelliteWindows::burnFromWorkshop(const QString &text)
{
    // A map the gate refuses is refused before the ECU is taken into transfer mode for it.
    QString refusal;
    // On refusal, burnable fills in the reason that the message shows.
    if (!SafeBurn::burnable(text, &refusal)) {
        m_terminal.op().beep();
        m_terminal.op().message(SafeBurn::refusedMessage(refusal), Operator::Icon::Error);
        return;
    }
    // Without a programmer window, one is opened only when the link is up and the terminal enters
    // the maps window; either failure stops here.
    if (!m_programmer) {
        if (!m_terminal.session().linkConnected()) {
            m_terminal.op().beep();
            m_terminal.op().message(QStringLiteral("Connect to the E.C.U. first (F1): the map is "
                                                   "burned through the maps window."),
                                    Operator::Icon::Error);
            return;
        }
        if (!m_terminal.enterMapsWindow(true))
            return;
        openProgrammer(ProgrammerModel::Kind::Maps);
    }
    // qobject_cast on a null QPointer yields null, so a workshop closed meanwhile makes refuse do
    // nothing.
    auto *workshop = qobject_cast<MapWorkshop *>(m_workshop.data());
    const auto refuse = [workshop](const QString &why) {
        if (workshop)
            workshop->say(why, true);
    };
    auto *window = qobject_cast<ProgrammerWindow *>(m_programmer.data());
    if (!window)
        return refuse(QStringLiteral("The maps window did not open: nothing was burned."));
    // A firmware or screen capture window already open blocks the burn; the message names the
    // firmware window for Firmware and the screen capture window for any other kind.
    if (window->model().kind() != ProgrammerModel::Kind::Maps)
        return refuse(QStringLiteral("The %1 is open: the map is burned through the maps "
                                     "window. Close the %1 and burn again.")
                          .arg(window->model().kind() == ProgrammerModel::Kind::Firmware
                                   ? QStringLiteral("firmware window")
                                   : QStringLiteral("screen capture window")));
    window->show();
    window->raise();
    // burnText returns false while a read or burn runs, and nothing is burned then.
    if (!window->model().burnText(text))
        refuse(QStringLiteral("The maps window is busy (a read or a burn is running): nothing "
                              "was burned. Burn again when it has finished."));
}

void SatelliteWindows::openPortSettings()
{
    // The dialog opens only while the panel's Properties entry is enabled; each call makes a new
    // dialog.
    if (!m_terminal.panel().isEnabled(MainControls::propertiesEntry))
        return;
    auto *dialog = new PortSettingsDialog(m_terminal.session(), m_terminal.op(), m_mainWindow);
    dialog->show();
}

void SatelliteWindows::openLogViewer(const QString &path)
{
    if (!m_logViewer) {
        LogViewer::Sources sources{m_terminal.recorder().folder(),
                                   QCoreApplication::applicationDirPath()};
        auto *viewer = new LogViewer(m_terminal.op(), sources, m_mainWindow);
        // Starting playback in the viewer hands its player to the gauges.
        connect(viewer, &LogViewer::playbackStarted, this, &SatelliteWindows::playViewerOnGauges);
        m_logViewer = viewer;
        viewer->open();
    }
    auto *viewer = static_cast<LogViewer *>(m_logViewer.data());
    viewer->raise();
    viewer->activateWindow();
    if (!path.isEmpty())
        viewer->openFile(path);
}

void SatelliteWindows::playViewerOnGauges()
{
    auto *viewer = static_cast<LogViewer *>(m_logViewer.data());
    // The viewer slot is null once the viewer has closed.
    if (!viewer)
        return;
    // The gauges window that is open follows (the logger's window has no dials); else one
    // opens beside the viewer, so neither hides the other.
    PlaybackModel *model = m_logWindow && m_logWindow->isVisible()
                               ? m_logWindow->findChild<PlaybackModel *>()
                               : openGaugesOver(nullptr);
    // The signals below are connected once per model: a second play on the same gauges finds the
    // model stored and returns, so updates are not doubled. With the logger visible findChild
    // gives null and nothing follows.
    if (!model || model == m_viewerGauges)
        return;
    m_viewerGauges = model;
    const auto show = [viewer, model](qsizetype record) {
        const RecordingData *data = viewer->data();
        // Positions outside the loaded data, or no data, are ignored.
        if (!data || record < 0 || record >= data->size())
            return;
        const QStringList fields = data->loggerFields(record);
        // The model gets a 1-based record number: record 0 shows as 1.
        model->showRecord(LogFormat::recordOf(fields), record + 1);
    };
    // One playback holds the dials at a time: the viewer's pause gives them back, and the
    // window's own PLAY or STOP LOG pauses the viewer.
    RecordingPlayer &player = viewer->player();
    connect(&player, &RecordingPlayer::positionChanged, model, show);
    connect(&player, &RecordingPlayer::playingChanged, model, [model](bool playing) {
        if (!playing)
            model->endExternalPlayback();
    });
    connect(model, &PlaybackModel::externalPlaybackEnded, &player, &RecordingPlayer::pause);
    // When the viewer goes, the gauges end the external playback; these connections use the model
    // as context, so they drop if the gauges close first.
    connect(viewer, &QObject::destroyed, model, &PlaybackModel::endExternalPlayback);
    // A viewer opened later finds the gauges free.
    connect(viewer, &QObject::destroyed, this, [this] { m_viewerGauges.clear(); });
    // The current position shows at once, without waiting for the player to move.
    show(player.position());
}
