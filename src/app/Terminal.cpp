#include "Terminal.h"

#include "common/Clock.h"
#include "common/MainControls.h"
#include "common/Operator.h"
#include "common/Wait.h"
#include "link/EcuRules.h"
#include "link/PortPreferences.h"
#include "logging/LogFormat.h"

#include <QDeadlineTimer>

Terminal::Terminal(SerialLine &line, Operator &op, Clock &clock, QObject *parent)
    : QObject(parent), m_line(line), m_operator(op), m_clock(clock), m_session(line, op),
      m_linkView(m_session, m_panel), m_live(m_panel, m_session, m_strip1),
      m_keys(m_session, m_panel, *this), m_table(m_panel, m_session, m_live, m_keys),
      m_captures(m_panel, m_session, m_live, m_strip1),
      m_chartLoader(m_panel, m_session, m_live, m_table.loader()),
      m_screenCapture(m_session, m_live),
      m_quickLog(m_session, m_live, m_panel, m_clock, m_sharedLog, m_journal),
      m_logger(m_session, m_live, m_clock, m_operator, m_sharedLog, m_journal),
      m_recorder(m_operator, m_clock)
{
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
    connect(&m_session, &LinkSession::disconnected, this, [this] {
        m_live.showDisconnectedLayout();
        m_screenCapture.setSweepBusy(false);
        m_quickLog.stop();
        m_recorder.stop(); // the session's recording ends with it
        m_captures.clear();
    });

    // Shown and hidden together by the Programmer label; visible at start.
    m_panel.setVisible(MainControls::rawScreen, true);
    m_panel.setVisible(MainControls::rawRef, true);
    // The programmer display writes white on its mode colour.
    for (const char *name : {MainControls::displayLine1, MainControls::displayLine2})
        m_panel.setFore(name, Colors::white);
    m_panel.setBack(MainControls::sendLamp, Colors::green);
    m_panel.setBack(MainControls::receiveLamp, Colors::green);
}

// The chooser's labels as they stand; before the first choice of the session, those of the ECU
// and its sensor by manifold pressure.
QString Terminal::loadLabel(int site)
{
    const LoadLabels &chooser = m_live.loadLabels();
    if (!chooser.label(site).isEmpty())
        return chooser.label(site);
    return LoadLabels::labelsFor(m_session.receiver().ecuTypeLetter(),
                                 m_live.values().mapSensorType(), false, chooser.extendedScale())
        .value(site - 1);
}

void Terminal::pageShown()
{
    m_table.updateMarkers();
    const LiveValues &v = m_live.values();
    m_mainChart.setRunningCell(v.runningPage, v.runningRefPoint);
    m_windowChart.setRunningCell(v.runningPage, v.runningRefPoint);
}

void Terminal::start()
{
    m_session.statusTimer().stop();
    m_session.watchdogTimer().stop();
    m_session.setDisconnected();
    m_live.clearREFLabels();
    m_strip1.clear();
    m_strip1.setSamplePosition(16);
    m_session.statusTimer().start();
    m_panel.setVisible(MainControls::helpFrame, true);
    for (const char *name :
         {MainControls::refPointsFrame, MainControls::mapChart, MainControls::touchFunctionsFrame,
          MainControls::table, MainControls::tableSpare})
        m_panel.setVisible(name, false);
    m_panel.setEnabled(MainControls::loadEcuLogEntry, false);
    m_panel.setEnabled(MainControls::viewEcuLogEntry, false);
    m_startTime = m_clock.now();
    m_panel.setText(MainControls::rawScreen, PortPreferences::applyStored(m_line, m_operator));
}

bool Terminal::enterMapsWindow(bool fromMenu)
{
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
    if (m_session.reconnecting())
        return false; // the line is the stream's, coming back

    if (m_session.linkConnected())
        m_session.enterTransferMode();
    return true;
}

void Terminal::showTuningTime()
{
    m_operator.message(LogFormat::tuningTimeReport(m_startTime, m_clock.now()),
                       Operator::Icon::None);
}

void Terminal::convertEcuLog()
{
    m_sharedLog.replace(LogFormat::convertEcuLog(m_session.receiver().ecuLog(),
                                                 m_live.values().halfRate(), m_clock.now()));
}

bool Terminal::offerJournal()
{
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

void Terminal::closeLink()
{
    // The recording's last rows reach the disk before the program ends, the status bar
    // saying so meanwhile; a disk that does not answer in ten seconds is not waited for.
    m_recorder.stop();
    const QDeadlineTimer deadline(10000);
    waitUntil([&] { return !m_recorder.finishing() || deadline.hasExpired(); }, 0);
    m_session.closeForExit();
}

void Terminal::mainWindowActivated(bool active)
{
    m_live.setWindowActive(active);
    if (active) {
        m_session.receiver().requestPageRedraw();
        m_screenCapture.setSweepBusy(false);
    } else {
        m_quickLog.stop();
    }
}

void Terminal::loadEcuLog()
{
    m_session.receiver().clearEcuLog();
    m_session.send(Key::LoadEcuLog);
}
