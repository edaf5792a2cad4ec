/*
 * Owns and wires the terminal's models and views. The link session feeds the live display, and the
 * other members subscribe to the session and to each other. The constructor sets the session's
 * consumer and reconnect veto, connects the signals, then shows the raw readouts with both lamps
 * green. The methods respond to window and menu events: they gate entry to the maps, capture and
 * firmware windows, handle the ECU log and journal, and close the link. The shared log and journal
 * are passed to both QuickLog and the logger.
 */
#include "Terminal.h"

#include "common/Clock.h"
#include "common/Operator.h"
#include "link/EcuRules.h"
#include "link/PortPreferences.h"
#include "logging/LogFormat.h"

Terminal::Terminal(SerialLine &line, Operator &op, Clock &clock, QObject *parent)
    : QObject(parent), m_line(line), m_operator(op), m_clock(clock), m_session(line, op),
      m_linkView(m_session, m_layout, m_panel), m_live(m_session, m_layout, m_display, m_strip1),
      m_keys(m_session, m_layout, *this), m_table(m_session, m_live, m_keys, m_layout, m_display),
      m_captures(m_session, m_live, m_display, m_strip1),
      m_chartLoader(m_session, m_live, m_layout, m_display, m_table.loader()),
      m_screenCapture(m_session, m_live),
      m_quickLog(m_session, m_live, m_clock, m_sharedLog, m_journal),
      m_logger(m_session, m_live, m_clock, m_operator, m_sharedLog, m_journal),
      m_recorder(m_operator, m_clock), m_displayView(m_panel, m_display, m_layout, m_lamps, m_keys),
      m_liveView(m_panel, m_live, m_captures, m_keys), m_tableView(m_panel, m_table)
{
    // The session hands what it receives to the live display.
    m_session.setConsumer(&m_live);
    // A capture sweep lost with the line is not resumed by itself.
    m_session.setReconnectVeto([this] { return m_screenCapture.sweepBusy(); });
    m_live.setListener(this);
    // The charts' LOAD readouts and axes show the chooser's labels as they stand.
    for (MapChartModel *chart : {&m_mainChart, &m_windowChart})
        chart->setLoadLabels(this);
    connect(&m_strip1, &StripChartModel::cursorMoved, this,
            [this](int sample) { m_captures.cursorMoved(sample); });
    connect(&m_strip1, &StripChartModel::mouseReleased, this,
            [this] { m_captures.chartReleased(); });
    // A capture's focus request sends the keyboard back to the key readout.
    connect(&m_captures, &Captures::focusRequested, &m_displayView, &MainDisplayView::focusKeys);

    // The session tells what the main screen shows.
    connect(&m_session, &LinkSession::lineOpened, &m_display, &ProgrammerDisplay::showLineOpened);
    connect(&m_session, &LinkSession::connecting, this, &Terminal::showConnecting);
    connect(&m_session, &LinkSession::disconnected, this, &Terminal::showDisconnected);
    connect(&m_session, &LinkSession::keySent, this,
            [this] { m_lamps.set(LinkLamps::Lamp::Send, true); });
    connect(&m_session, &LinkSession::statusChecked, this, &Terminal::showStatus);
    connect(&m_session, &LinkSession::screenReceived, this,
            [this] { m_lamps.toggle(LinkLamps::Lamp::Receive); });
    connect(&m_session, &LinkSession::refFiled, this, [this] { m_live.requestPageRedraw(); });
    connect(&m_session, &LinkSession::ecuLogReceived, this,
            [this](const QString &log) { m_ecuLog = log; });
    connect(&m_quickLog, &QuickLog::activeChanged, this,
            [this](bool running) { m_live.setQuickLogRunning(running); });
    connect(&m_quickLog, &QuickLog::countShown, this,
            [this](int count) { m_linkView.showReceiveText(QString::number(count)); });
    connect(&m_table.loader(), &MapBlockLoader::loadingStarted, this,
            [this] { m_linkView.showReceiveText(QStringLiteral("Loading")); });

    // The raw readouts are shown at start; the lamps are green.
    m_layout.show(MainLayout::Part::RawReadouts, true);
    // False paints the lamps green.
    m_lamps.set(LinkLamps::Lamp::Send, false);
    m_lamps.set(LinkLamps::Lamp::Receive, false);
}

void Terminal::showConnecting()
{
    m_display.showConnecting();
    m_layout.show(MainLayout::Part::Data, true);
    m_layout.show(MainLayout::Part::Gauges, true);
    m_live.readouts().showConnected();
    m_layout.show(MainLayout::Part::Help1, true);
    m_layout.show(MainLayout::Part::Help2, true);
}

void Terminal::showDisconnected()
{
    using Part = MainLayout::Part;
    // The touch keys are hidden before the display, keys and readouts are told of the
    // disconnection.
    m_layout.show(Part::TouchKeys, false);
    m_display.showDisconnected();
    m_keys.showDisconnected();
    m_live.readouts().showDisconnected();
    m_layout.show(Part::Help, true);
    for (Part part : {Part::Data, Part::Gauges, Part::RefPoints, Part::Table, Part::TableSpare,
                      Part::Chart, Part::TouchFunctions})
        m_layout.show(part, false);
    // Help1 and Help3 end shown and Help2 hidden, whatever was shown before.
    m_layout.show(Part::Help1, true);
    m_layout.show(Part::Help2, false);
    m_layout.show(Part::Help3, true);

    m_live.showDisconnectedLayout();
    // Clearing the sweep flag lifts the reconnect veto.
    m_screenCapture.setSweepBusy(false);
    m_quickLog.stop();
    m_recorder.stop(); // the session's recording ends with it
    m_captures.clear();
    m_transfer.standing = {}; // nothing is known of the next session's ECU yet
}

void Terminal::showStatus(LinkSession::EcuBusy busy)
{
    m_lamps.set(LinkLamps::Lamp::Send, false);
    // Any other busy value leaves the display as it is.
    if (busy == LinkSession::EcuBusy::Saving)
        m_display.showBusy(QStringLiteral("Saving Program.."));
    else if (busy == LinkSession::EcuBusy::DataLog)
        m_display.showBusy(QStringLiteral("Loading DataLOG.."));
}

// The chooser's labels as they stand; before the first choice of the session, those of the ECU
// and its sensor by manifold pressure.
QString Terminal::loadLabel(int site)
{
    const LoadLabels &chooser = m_live.loadLabels();
    // A non-empty chooser label wins. Otherwise the defaults for the ECU type, its MAP sensor and
    // the current scale are used; sites are 1-based, so site 1 reads entry 0 of that list.
    if (!chooser.label(site).isEmpty())
        return chooser.label(site);
    return LoadLabels::labelsFor(m_session.receiver().ecuTypeLetter(),
                                 m_live.values().mapSensorType(), false, chooser.extendedScale())
        .value(site - 1);
}

void Terminal::pageShown()
{
    // Updates the table markers and puts both charts on the same running page and REF point.
    m_table.updateMarkers();
    const LiveValues &v = m_live.values();
    m_mainChart.setRunningCell(v.runningPage, v.runningRefPoint);
    m_windowChart.setRunningCell(v.runningPage, v.runningRefPoint);
}

void Terminal::start()
{
    // Both timers stop before the reset, but only the status timer is started again afterwards.
    m_session.statusTimer().stop();
    m_session.watchdogTimer().stop();
    m_session.setDisconnected();
    m_live.clearREFLabels();
    m_strip1.clear();
    m_strip1.setSamplePosition(16);
    m_session.statusTimer().start();
    using Part = MainLayout::Part;
    m_layout.show(Part::Help, true);
    for (Part part :
         {Part::RefPoints, Part::Chart, Part::TouchFunctions, Part::Table, Part::TableSpare})
        m_layout.show(part, false);
    m_linkView.showStart();
    m_startTime = m_clock.now();
    // The stored port preferences are applied to the line and the text returned is shown as the
    // raw screen.
    m_display.setRawScreen(PortPreferences::applyStored(m_line, m_operator));
}

bool Terminal::enterMapsWindow(bool fromMenu)
{
    // Only the menu path checks that the engine is stopped. Without a link, the method fails
    // silently; otherwise the session enters transfer mode.
    if (fromMenu && m_live.values().rpm != 0) {
        m_operator.beep();
        m_operator.message(EcuRules::engineRunningForMaps(), Operator::Icon::Error);
        return false;
    }
    if (!m_session.linkConnected())
        return false;
    m_session.enterTransferMode();
    return true;
}

bool Terminal::enterCaptureWindow()
{
    // Screen shots need the engine off; RPM 0 lets the window open.
    if (m_live.values().rpm != 0) {
        m_operator.beep();
        m_operator.message(QStringLiteral("Turn Engine off before saving Screen Shots."),
                           Operator::Icon::Error);
        return false;
    }
    return true;
}

bool Terminal::enterFirmwareWindow()
{
    // While reconnecting, entry is refused; when connected, the session enters transfer mode; with
    // no link, entry is still allowed.
    if (m_session.reconnecting())
        return false; // the line is the stream's, coming back

    if (m_session.linkConnected())
        m_session.enterTransferMode();
    return true;
}

void Terminal::showTuningTime()
{
    // Reports the time from start() to now.
    m_operator.message(LogFormat::tuningTimeReport(m_startTime, m_clock.now()),
                       Operator::Icon::None);
}

void Terminal::convertEcuLog()
{
    // Converts the stored ECU log with the current rate setting and replaces the shared log with
    // the result.
    m_sharedLog.replace(
        LogFormat::convertEcuLog(m_ecuLog, m_live.values().halfRate(), m_clock.now()));
}

bool Terminal::offerJournal()
{
    // No journal gives false. An empty journal, or one the operator declines, is discarded and
    // gives false. An accepted journal is loaded into the shared log and is not discarded here.
    if (!m_journal.exists())
        return false;
    const QString text = m_journal.read();
    if (text.trimmed().isEmpty() ||
        !m_operator.question(QStringLiteral("The last run ended while a log was being recorded "
                                            "and it was not saved.\r\nRestore that log into "
                                            "the logger?"))) {
        m_journal.discard();
        return false;
    }
    m_sharedLog.replace(text);
    return true;
}

void Terminal::closeLink(LastRowsView *lastRows)
{
    // The recording's last rows reach the disk before the program ends, however slow it is,
    // unless the operator is warned and chooses to end without them.
    m_recorder.stop();
    m_recorder.waitForLastRows(lastRows);
    // The session is closed only after the recorder has stopped and its wait has returned.
    m_session.closeForExit();
}

void Terminal::mainWindowActivated(bool active)
{
    // Activation redraws the page and clears the sweep flag; deactivation stops the quick log.
    m_live.setWindowActive(active);
    if (active) {
        m_live.requestPageRedraw();
        m_screenCapture.setSweepBusy(false);
    } else {
        m_quickLog.stop();
    }
}

void Terminal::loadEcuLog()
{
    // The old log is dropped first, so convertEcuLog sees an empty log until the new one arrives.
    m_ecuLog.clear();
    m_session.send(Key::LoadEcuLog);
}
