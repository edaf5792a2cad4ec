/*
 * Runs the logger window: a 175 ms timer writes one record from the live values to the logger's
 * own LogStore, and to the journal when it opened, and feeds the strip chart. A 300 ms timer
 * blinks the quick-log button. Opening a file, taking the shared log, or reaching the record limit
 * locks the log, and startStop then refuses to record until Clear unlocks it. The chart is rebuilt
 * from the log's text by redrawChart. The journal is begun at each start, restarted on Clear while
 * recording, and discarded on Clear, Save or a copying unload when not recording.
 */
#include "LoggerModel.h"

#include "common/Clock.h"
#include "common/Colors.h"
#include "common/Operator.h"
#include "common/TextCodec.h"
#include "link/LinkSession.h"
#include "live/LiveDisplay.h"
#include "LogChannels.h"
#include "LogFormat.h"
#include "LoggerControls.h"
#include "LogJournal.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalBlocker>

using namespace LoggerControls;

namespace {

// The caption used whenever the log is not tied to a saved or opened file.
const QString caption = QStringLiteral("Quorvanta LOGGER");
const QString logFilter = QStringLiteral("LOG files (*.QVL)");

// The channels that start checked: RPM, load, TPS, ignition and the injector time.
constexpr bool checkedAtStart[LogChannels::count] = {true,  true,  true,  true, true,
                                                     false, false, false, false};

// The caption with the file's path in the platform's separators.
QString captionFor(const QString &path)
{
    return caption + QStringLiteral("  - ") + QDir::toNativeSeparators(path);
}

} // namespace

LoggerModel::LoggerModel(LinkSession &session, LiveDisplay &live, Clock &clock, Operator &op,
                         LogStore &sharedLog, LogJournal &journal, QObject *parent)
    : QObject(parent), m_session(session), m_live(live), m_clock(clock), m_operator(op),
      m_shared(sharedLog), m_journal(journal), m_panel(LoggerControls::names())
{
    // m_timer1 drives tick, the record timer; m_timer2 drives blink for the quick-log button.
    m_timer1.setInterval(LogFormat::tickMs);
    m_timer2.setInterval(LogFormat::blinkMs);
    connect(&m_timer1, &QTimer::timeout, this, &LoggerModel::tick);
    connect(&m_timer2, &QTimer::timeout, this, &LoggerModel::blink);
    m_chart.setSpan(LogChartBrowser::page);
    m_chart.setBackground(0x000000);
}

void LoggerModel::setCaption(const QString &text)
{
    m_panel.setText(window, text);
}

// The journal gets each line first; it is only written when begin succeeded at the start of this
// recording.
void LoggerModel::append(const QString &line)
{
    if (m_journalOpen)
        m_journal.append(line);
    m_log.append(line);
}

void LoggerModel::load()
{
    // The window opens as designed, whatever the last one was left as: chart view, an empty
    // chart, thin lines and colours off as their boxes are.
    m_recording = false;
    m_logLocked = false;
    m_chartView = true;
    m_chart.reset();
    m_chart.setSpan(LogChartBrowser::page);
    m_chart.setBackground(0x000000);
    m_panel.setVisible(LoggerControls::chart, true);
    m_panel.setText(orientationButton, QStringLiteral("Orientation"));
    m_panel.setText(displayModeButton, QStringLiteral("Display Mode"));
    m_panel.setText(recordNumber, QString());
    m_panel.setChecked(thinLinesBox, false);
    m_panel.setChecked(coloursBox, false);
    m_panel.setEnabled(statisticsButton, true);
    m_panel.setEnabled(noteButton, true);
    m_panel.setBack(quickLogButton, Colors::buttonFace);
    setCaption(caption);
    m_log.clear();
    for (int c = 0; c < LogChannels::count; ++c) {
        m_panel.setChecked(channelBoxes[c], checkedAtStart[c]);
        // The chart's channel visibility is set directly, since setting the box here does not
        // reach channelChecked.
        channelChecked(c, checkedAtStart[c]);
    }
    m_panel.setText(columnTitles, LogFormat::headerBoxTitles());
    m_panel.setText(startStopButton, QStringLiteral("&LOG Start"));
    m_panel.setBack(startStopButton, Colors::green);
    m_panel.setText(viewButton, QStringLiteral("&View Text"));
    if (!m_shared.isEmpty()) {
        m_panel.setEnabled(quickLogButton, true);
        m_timer2.start();
        m_panel.focus(quickLogButton);
        // quick() at once replaces the log with the shared text, locks it, and stops the blink
        // just started.
        quick();
    } else {
        m_panel.focus(exitButton);
    }
    // The count restarts after quick(), so a loaded shared log does not advance the record
    // numbers.
    m_recordCount = 0;
}

void LoggerModel::unload(bool copyToShared)
{
    // The logger's log becomes the shared text only when the shared text is empty and the logger
    // holds something.
    if (copyToShared && m_shared.isEmpty() && !m_log.isEmpty())
        m_shared.replace(m_log.text());
    m_timer1.stop();
    m_timer2.stop();
    m_recording = false;
    if (copyToShared) {
        m_journal.discard(); // a clean exit: the log is in the shared text or was not wanted
        m_journalOpen = false;
    }
}

void LoggerModel::stop()
{
    m_recording = false;
    m_panel.setText(startStopButton, QStringLiteral("&LOG Start"));
    m_panel.setBack(startStopButton, Colors::green);
    m_timer1.stop();
    m_panel.focus(logText);
    m_chart.setFrozen(true);
    m_panel.setEnabled(statisticsButton, true);
    m_panel.setEnabled(noteButton, true);
}

void LoggerModel::startStop()
{
    // A locked log (opened, taken from the shared text, or at the record limit) and a missing link
    // both refuse with a beep and a message.
    if (!m_session.linkConnected() || m_logLocked) {
        m_operator.beep();
        m_operator.message(m_logLocked ? QStringLiteral(" Data LOG File currently Open ")
                                       : QStringLiteral(" No E.C.U. CONNECTED "),
                           Operator::Icon::Error);
        return;
    }
    if (m_recording) {
        stop();
    } else {
        m_recording = true;
        m_panel.setText(startStopButton, QStringLiteral("&LOG OFF"));
        m_panel.setBack(startStopButton, Colors::red);
        // The journal starts with the text already in the log, before the header is added. The
        // header then reaches the journal through append.
        m_journalOpen = m_journal.begin(m_log.text());
        append(LogFormat::loggerHeader(m_clock.now()));
        m_panel.focus(logText);
        m_timer1.start();
        m_chart.setFrozen(false);
        m_chart.setSpan(LogChartBrowser::page);
        m_panel.setEnabled(statisticsButton, false);
        m_panel.setEnabled(noteButton, false);
    }
    setCaption(caption);
}

void LoggerModel::shiftPressed()
{
    // Same conditions as startStop, checked here so a refused shift press gives no beep or
    // message.
    if (m_session.linkConnected() && !m_logLocked)
        startStop();
}

void LoggerModel::tick()
{
    // The count goes up before the check. Records 1 to 500 are written; the 501st tick stops and
    // locks the log, and the count stays at 501 until clear or load.
    if (++m_recordCount > LogFormat::recordLimit) {
        // Only the stop: a caption naming the file the log was saved to stays.
        stop();
        m_logLocked = true;
        return;
    }
    const LiveValues &v = m_live.values();
    append(LogFormat::recordLine(m_recordCount, LogFormat::loggerFields(v)));
    // A frozen chart still gets the record in the text, just no samples or markers.
    if (m_chart.frozen())
        return;
    for (int channel : {7, 6, 5, 2, 8, 3, 0, 1, 4})
        m_chart.addSample(channel, LogChannels::chartValue(channel, v));
    // Live marks need three characters in the status or error text; records redrawn from a text
    // mark at two (Record::marksStatus).
    stamp(v.statusText.size() >= 3, v.errorText.size() > 2);
}

void LoggerModel::stamp(bool status, bool error)
{
    if (status) {
        // Status marks are black squares at -16, and error marks red crosses at -20.
        m_chart.setMarker(0x000000, StripChartModel::MarkerStyle::Square);
        m_chart.addMarker(-16);
    }
    if (error) {
        m_chart.setMarker(0xFF0000, StripChartModel::MarkerStyle::Cross);
        m_chart.addMarker(-20);
    }
}

void LoggerModel::blink()
{
    // Toggles the button between red and its normal face on each blink tick.
    const bool red = m_panel.hasBack(quickLogButton, Colors::red);
    m_panel.setBack(quickLogButton, red ? Colors::buttonFace : Colors::red);
}

void LoggerModel::quick()
{
    // With an empty shared text nothing is loaded or locked, but the blink still stops.
    if (!m_shared.isEmpty()) {
        m_log.replace(m_shared.text());
        m_logLocked = true;
        redrawChart();
    }
    m_timer2.stop();
    m_panel.setBack(quickLogButton, Colors::buttonFace);
}

void LoggerModel::clear()
{
    m_recordCount = 0;
    // Clear empties the shared text as well, so the next load has nothing to offer the quick log.
    m_shared.clear();
    m_log.clear();
    m_panel.focus(logText);
    setCaption(caption);
    m_logLocked = false;
    m_chart.clear();
    m_chart.setSamplePosition(0);
    m_chart.setSpan(LogChartBrowser::page);
    m_timer2.stop();
    m_panel.setBack(quickLogButton, Colors::buttonFace);
    m_panel.setEnabled(statisticsButton, true);
    // Legends 0 through LogChannels::count are cleared, one more than the channels.
    for (int i = 0; i <= LogChannels::count; ++i)
        m_chart.setLegend(i, QString());
    if (!m_recording) {
        m_journal.discard();
        m_journalOpen = false;
    } else {
        // While recording, the journal restarts from the now empty log, so it holds only records
        // from here on.
        m_journalOpen = m_journal.begin(m_log.text());
    }
}

void LoggerModel::channelChecked(int channel, bool checked)
{
    m_chart.setChannelVisible(channel, checked);
}

void LoggerModel::thinLines(bool checked)
{
    // Lines are 1 wide when checked and 2 otherwise, for every channel.
    m_panel.setChecked(thinLinesBox, checked);
    for (int c = 0; c < LogChannels::count; ++c)
        m_chart.setLineWidth(c, checked ? 1 : 2);
}

void LoggerModel::colours(bool checked)
{
    m_panel.setChecked(coloursBox, checked);
    m_chart.setColours(checked ? 0xFFFFFF : 0xC0C0C0, checked ? 0xC0C0C0 : 0xFFFFFF);
}

void LoggerModel::reportFileError(const QString &what, const QString &path, const QString &error)
{
    m_operator.beep();
    m_operator.message(what + TextCodec::lineBreak + QDir::toNativeSeparators(path) +
                           TextCodec::lineBreak + error,
                       Operator::Icon::Error);
}

void LoggerModel::save()
{
    const QString path =
        m_operator.saveFileName(QStringLiteral("Save Log"), m_folder, logFilter, true);
    if (path.isEmpty())
        return;
    QString error;
    // The file gets the text plus one trailing line break.
    if (!TextCodec::writeFile(path, m_log.text() + TextCodec::lineBreak, &error)) {
        // The older file of that name is left whole, and so is the text.
        reportFileError(QStringLiteral("The log could not be saved to"), path, error);
    } else {
        setCaption(captionFor(path));
        // While recording, the journal is kept, since records keep coming after this save.
        if (!m_recording) {
            m_journal.discard();
            m_journalOpen = false;
        }
    }
    m_panel.focus(logText);
}

void LoggerModel::open()
{
    const QString path = m_operator.openFileName(QStringLiteral("Open Log"), m_folder, logFilter);
    if (path.isEmpty())
        return;
    QString raw, error;
    if (!TextCodec::readFile(path, raw, &error)) {
        reportFileError(QStringLiteral("The log could not be opened:"), path, error);
        m_panel.focus(logText);
        return;
    }
    // Line breaks are normalised to CR LF before the text is shown and read.
    const QString text = TextCodec::crLfLines(raw, false);
    setCaption(captionFor(path));
    m_log.replace(text);
    // The opened log also becomes the shared text, and locking it keeps recording from appending
    // to a file's text.
    m_shared.replace(text);
    m_logLocked = true;
    redrawChart();
    m_panel.setEnabled(statisticsButton, true);
    m_panel.focus(logText);
}

void LoggerModel::exportCsv()
{
    const QString path = m_operator.saveFileName(QStringLiteral("Export CSV"), m_folder,
                                                 QStringLiteral("CSV files (*.csv)"), true);
    if (path.isEmpty())
        return;
    // QSaveFile writes elsewhere and replaces the target only on commit, so a failed export leaves
    // any existing file as it was.
    QSaveFile file(path);
    // The CSV is written as UTF-8, not through the log's single-byte codec.
    const QByteArray bytes = LogFormat::csvOf(m_log.text()).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        reportFileError(QStringLiteral("The CSV file could not be written:"), path,
                        file.errorString());
}

void LoggerModel::insertStatistics()
{
    if (m_log.isEmpty())
        return;
    // The statistics of the chart's current samples go before the whole log, separated by one line
    // break.
    m_log.replace(LogFormat::statisticsBlock(m_chart, m_clock.now()) + TextCodec::lineBreak +
                  m_log.text());
    // The button stays disabled until stop, clear, open or load enables it again.
    m_panel.setEnabled(statisticsButton, false);
    if (m_chartView)
        toggleView();
}

void LoggerModel::insertNote()
{
    if (m_log.isEmpty())
        return;
    const std::optional<QString> note =
        m_operator.inputBox(QStringLiteral("Insert Notes in DATA LOG"));
    // A cancelled or empty input leaves the log unchanged.
    if (!note || note->isEmpty())
        return;
    m_log.replace(LogFormat::noteBlock(*note) + m_log.text());
}

void LoggerModel::redrawChart()
{
    // The chart is unfrozen so the samples are taken even after a stop.
    m_chart.setFrozen(false);
    {
        // One change for the whole rebuild, not one for every sample.
        const QSignalBlocker quiet(&m_chart);
        m_chart.clear();
        m_chart.setSamplePosition(0);
        m_chart.setSpan(LogChartBrowser::page);
        LogFormat::Reader reader = m_log.reader();
        while (const std::optional<LogFormat::Record> record = reader.next()) {
            // Records are drawn channel by channel in index order, unlike the live tick's order.
            for (int c = 0; c < LogChannels::count; ++c)
                m_chart.addSample(c, LogChannels::chartValue(c, *record));
            stamp(record->marksStatus(), record->marksError());
        }
        // With more than two samples, the span widens to fit the whole log on one page.
        if (m_chart.sampleCount() > 2)
            m_chart.setSpan(m_chart.sampleCount());
    }
    // Sent after the blocker's scope ends, so views repaint once.
    emit m_chart.changed();
}

void LoggerModel::toggleView()
{
    m_chartView = !m_chartView;
    m_panel.setText(viewButton,
                    m_chartView ? QStringLiteral("&View Text") : QStringLiteral("&View Chart"));
    m_panel.setVisible(LoggerControls::chart, m_chartView);
    // In text view the text gets the focus.
    if (!m_chartView)
        m_panel.focus(logText);
}

void LoggerModel::orientation()
{
    const bool mirrored = m_chart.orientation() == StripChartModel::Orientation::RightToLeft;
    m_chart.setOrientation(mirrored ? StripChartModel::Orientation::LeftToRight
                                    : StripChartModel::Orientation::RightToLeft);
    m_panel.setText(orientationButton,
                    mirrored ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"));
}

void LoggerModel::displayMode()
{
    const bool bars = m_chart.displayMode() == StripChartModel::DisplayMode::Bars;
    m_chart.setDisplayMode(bars ? StripChartModel::DisplayMode::Lines
                                : StripChartModel::DisplayMode::Bars);
    m_panel.setText(displayModeButton,
                    bars ? QStringLiteral("Display Norm") : QStringLiteral("Wrap Display"));
}

bool LoggerModel::browseKey(int key)
{
    // In text view every key goes on to the text box.
    if (!m_chartView)
        return false;
    const LogChartBrowser::KeyResult result = m_browser.key(key);
    if (result.caretToStart)
        emit caretToStart();
    return result.handled;
}

void LoggerModel::selectCursorRecord()
{
    const QString &text = m_log.text();
    if (text.isEmpty() || m_recording)
        return;
    const int n = m_chart.cursor();
    if (n < 1)
        return;
    m_panel.setText(recordNumber, QString::number(n));
    // The word boundary keeps record 1 from matching "# 12". Without a match the search starts at
    // the text's start, and the selection runs from there to the first apostrophe.
    const QRegularExpression number(QStringLiteral("# %1\\b").arg(n));
    const QRegularExpressionMatch found = number.match(text);
    const qsizetype hash = found.hasMatch() ? found.capturedStart() : -1;
    const qsizetype from = hash >= 0 ? hash + 1 : 0;
    const qsizetype apostrophe = text.indexOf(u'\'', from);
    if (apostrophe < 0)
        return;
    // The selection starts just after the "#" and ends after the apostrophe; for record 12 it
    // covers " 12", its fields and the apostrophe.
    emit selectText(from, apostrophe + 1);
    m_panel.focus(logText);
}
