#include "LoggerModel.h"

#include "common/Clock.h"
#include "common/Colors.h"
#include "common/NumberFormat.h"
#include "common/Operator.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "link/LinkSession.h"
#include "live/LiveDisplay.h"
#include "LogFormat.h"
#include "LogJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

const QString br = QStringLiteral("\r\n");
const QString form = QStringLiteral("Form4");
const QString caption = QStringLiteral("Quorvanta LOGGER");
const QString logFilter = QStringLiteral("LOG files (*.QVL)");

// The channel check boxes, their channels, and whether they start checked.
constexpr struct
{
    const char *box;
    bool checked;
} channelBoxes[9] = {{"CheckRPM", true},    {"CheckLOAD", true}, {"CheckTPS", true},
                     {"CheckIGN", true},    {"CheckMSout", true}, {"CheckWAT", false},
                     {"CheckAIR", false},   {"CheckBATT", false}, {"CheckAFR", false}};

// What the logger feeds channel c from a record's numbers (field k gives channel k - 1).
double channelValue(int channel, double fieldNumber)
{
    switch (channel) {
    case 0:
        return fieldNumber / 100;
    case 4:
        return fieldNumber * 10;
    case 8:
        return fieldNumber * 5;
    default:
        return fieldNumber;
    }
}

} // namespace

LoggerModel::LoggerModel(LinkSession &session, LiveDisplay &live, Clock &clock, Operator &op,
                         QString &sharedLogText, LogJournal &journal, QObject *parent)
    : QObject(parent), m_session(session), m_live(live), m_clock(clock), m_operator(op),
      m_sharedLogText(sharedLogText), m_journal(journal)
{
    m_timer1.setInterval(tickMs);
    m_timer2.setInterval(blinkMs);
    connect(&m_timer1, &QTimer::timeout, this, &LoggerModel::tick);
    connect(&m_timer2, &QTimer::timeout, this, &LoggerModel::blink);
    m_chart.setSpan(50);
    m_chart.setBackground(0x000000);
}

void LoggerModel::setCaption(const QString &text)
{
    m_panel.setText(form, text);
}

void LoggerModel::setText(const QString &text)
{
    m_text = text;
    emit textReplaced();
}

void LoggerModel::append(const QString &line)
{
    m_text += line;
    if (m_journalOpen)
        m_journal.append(line);
    emit textAppended(line);
}

void LoggerModel::load()
{
    setCaption(caption);
    m_text.clear();
    emit textReplaced();
    for (int c = 0; c < 9; ++c) {
        m_panel.setChecked(QLatin1String(channelBoxes[c].box), channelBoxes[c].checked);
        channelChecked(c, channelBoxes[c].checked);
    }
    m_panel.setText(QStringLiteral("Header"), LogFormat::headerBoxTitles());
    m_panel.setText(QStringLiteral("ONoff"), QStringLiteral("&LOG Start"));
    m_panel.setBack(QStringLiteral("ONoff"), Colors::green);
    m_panel.setText(QStringLiteral("Command1"), QStringLiteral("&View Text"));
    if (!m_sharedLogText.isEmpty()) {
        m_panel.setEnabled(QStringLiteral("Quick"), true);
        m_timer2.start();
        m_panel.focus(QStringLiteral("Quick"));
        quick();
    } else {
        m_panel.focus(QStringLiteral("Quit"));
    }
    m_recordCount = 0;
}

void LoggerModel::unload(bool copyToShared)
{
    if (copyToShared && m_sharedLogText.isEmpty() && !m_text.isEmpty())
        m_sharedLogText = m_text;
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
    m_panel.setText(QStringLiteral("ONoff"), QStringLiteral("&LOG Start"));
    m_panel.setBack(QStringLiteral("ONoff"), Colors::green);
    m_timer1.stop();
    m_panel.focus(QStringLiteral("LogText"));
    m_chart.setFrozen(true);
    m_panel.setEnabled(QStringLiteral("Insert"), true);
    m_panel.setEnabled(QStringLiteral("Note"), true);
}

void LoggerModel::startStop()
{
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
        m_panel.setText(QStringLiteral("ONoff"), QStringLiteral("&LOG OFF"));
        m_panel.setBack(QStringLiteral("ONoff"), Colors::red);
        m_journalOpen = m_journal.begin(m_text);
        append(LogFormat::loggerHeader(m_clock.now()));
        m_panel.focus(QStringLiteral("LogText"));
        m_timer1.start();
        m_chart.setFrozen(false);
        m_chart.setSpan(50);
        m_panel.setEnabled(QStringLiteral("Insert"), false);
        m_panel.setEnabled(QStringLiteral("Note"), false);
    }
    setCaption(caption);
}

void LoggerModel::shiftPressed()
{
    if (m_session.linkConnected() && !m_logLocked)
        startStop();
}

void LoggerModel::tick()
{
    if (++m_recordCount > recordLimit) {
        stop();
        m_logLocked = true;
        setCaption(caption);
        return;
    }
    const LiveValues &v = m_live.values();
    append(LogFormat::recordLine(m_recordCount, LogFormat::loggerFields(v)));
    if (m_chart.frozen())
        return;
    const double values[9] = {v.rpm / 100.0,
                              double(v.load),
                              double(v.tps),
                              double(v.timing),
                              numberOfText(v.injText) * 10,
                              double(v.water),
                              double(v.air),
                              numberOfText(v.batteryText),
                              numberOfText(v.afrNumber) * 5};
    for (int channel : {7, 6, 5, 2, 8, 3, 0, 1, 4})
        m_chart.addSample(channel, values[channel]);
    stamp(v.statusText, v.errorText);
}

void LoggerModel::stamp(const QString &status, const QString &errors)
{
    if (status.size() >= 3) {
        m_chart.setMarker(0x000000, StripChartModel::MarkerStyle::Square);
        m_chart.addMarker(-16);
    }
    if (errors.size() > 2) {
        m_chart.setMarker(0xFF0000, StripChartModel::MarkerStyle::Cross);
        m_chart.addMarker(-20);
    }
}

void LoggerModel::blink()
{
    const bool red = m_panel.hasBack(QStringLiteral("Quick"), Colors::red);
    m_panel.setBack(QStringLiteral("Quick"), red ? Colors::buttonFace : Colors::red);
}

void LoggerModel::quick()
{
    if (!m_sharedLogText.isEmpty()) {
        setText(m_sharedLogText);
        m_logLocked = true;
        redrawChart();
    }
    m_timer2.stop();
    m_panel.setBack(QStringLiteral("Quick"), Colors::buttonFace);
}

void LoggerModel::clear()
{
    m_recordCount = 0;
    m_sharedLogText.clear();
    setText(QString());
    m_panel.focus(QStringLiteral("LogText"));
    setCaption(caption);
    m_logLocked = false;
    m_chart.clear();
    m_chart.setSamplePosition(0);
    m_chart.setSpan(50);
    m_timer2.stop();
    m_panel.setBack(QStringLiteral("Quick"), Colors::buttonFace);
    m_panel.setEnabled(QStringLiteral("Insert"), true);
    for (int i = 0; i <= 9; ++i)
        m_chart.setLegend(i, QString());
    if (!m_recording) {
        m_journal.discard();
        m_journalOpen = false;
    } else {
        m_journalOpen = m_journal.begin(m_text);
    }
}

void LoggerModel::channelChecked(int channel, bool checked)
{
    m_chart.setChannelVisible(channel, checked);
}

void LoggerModel::thinLines(bool checked)
{
    for (int c = 0; c < 9; ++c)
        m_chart.setLineWidth(c, checked ? 1 : 2);
}

void LoggerModel::colours(bool checked)
{
    m_chart.setColours(checked ? 0xFFFFFF : 0xC0C0C0, checked ? 0xC0C0C0 : 0xFFFFFF);
}

void LoggerModel::save()
{
    const QString path = m_operator.saveFileName(QStringLiteral("Save Log"), m_folder, logFilter,
                                                 true);
    if (path.isEmpty())
        return;
    QString error;
    if (!TextCodec::writeFile(path, m_text + br, &error)) {
        // The older file of that name is left whole, and so is the text.
        m_operator.beep();
        m_operator.message(QStringLiteral("The log could not be saved to\r\n%1\r\n%2")
                               .arg(QDir::toNativeSeparators(path), error),
                           Operator::Icon::Error);
    } else {
        setCaption(QStringLiteral("Quorvanta LOGGER  - ") + QDir::toNativeSeparators(path));
        if (!m_recording) {
            m_journal.discard();
            m_journalOpen = false;
        }
    }
    m_panel.focus(QStringLiteral("LogText"));
}

void LoggerModel::open()
{
    const QString path = m_operator.openFileName(QStringLiteral("Open Log"), m_folder, logFilter);
    if (path.isEmpty())
        return;
    QString raw, error;
    if (!TextCodec::readFile(path, raw, &error)) {
        m_operator.beep();
        m_operator.message(QStringLiteral("The log could not be opened:\r\n%1\r\n%2")
                               .arg(QDir::toNativeSeparators(path), error),
                           Operator::Icon::Error);
        m_panel.focus(QStringLiteral("LogText"));
        return;
    }
    // Lines end at CR or CR LF; each is kept with CR LF (a lone LF stays inside its line).
    QString text;
    if (raw.count(u'\r') == raw.count(QStringLiteral("\r\n"))) {
        text = std::move(raw); // the usual file: every line already ends in CR LF
        if (!text.isEmpty() && !text.endsWith(br))
            text += br;
    } else {
        text.reserve(raw.size() + raw.size() / 40);
        qsizetype start = 0;
        while (start < raw.size()) {
            qsizetype end = raw.indexOf(u'\r', start);
            if (end < 0)
                end = raw.size();
            text += QStringView(raw).mid(start, end - start);
            text += br;
            start = end + 1;
            if (start < raw.size() && raw.at(start) == u'\n')
                ++start;
        }
    }
    setCaption(QStringLiteral("Quorvanta LOGGER  - ") + QDir::toNativeSeparators(path));
    setText(text);
    m_sharedLogText = text;
    m_logLocked = true;
    redrawChart();
    m_panel.setEnabled(QStringLiteral("Insert"), true);
    m_panel.focus(QStringLiteral("LogText"));
}

QString LoggerModel::csvOf(const QString &logText)
{
    const auto quoted = [](const QString &text) {
        QString q = text;
        q.replace(u'"', QStringLiteral("\"\""));
        return u'"' + q + u'"';
    };
    QString csv = QStringLiteral("record,rpm,load,load_unit,tps_pct,timing_deg,injector_ms,"
                                 "water_c,air_c,battery_v,afr,aux1_ms,status,errors\r\n");
    LogFormat::Reader reader(logText);
    int n = 0;
    while (const std::optional<LogFormat::Record> record = reader.next()) {
        using namespace LogFormat;
        const QStringView load = record->field(Load);
        const QString unit = load.contains(QStringLiteral("psi")) ? QStringLiteral("psi")
                             : load.contains(QStringLiteral("Hg")) ? QStringLiteral("inHg")
                                                                   : QString();
        const auto number = [&](int k) { return shortestText(record->number(k)); };
        const QStringView aux = record->field(Aux1).trimmed();
        csv += QString::number(++n) + u',' + number(Rpm) + u',' + number(Load) + u',' + unit +
               u',' + number(Tps) + u',' + number(Timing) + u',' + number(Output) + u',' +
               number(Water) + u',' + number(Air) + u',' + number(Battery) + u',' + number(Afr) +
               u',' + (aux == u"." || aux.isEmpty() ? QString() : number(Aux1)) + u',' +
               quoted(record->field(Status).trimmed().toString()) + u',' +
               quoted(record->field(Errors).trimmed().toString()) + QStringLiteral("\r\n");
    }
    return csv;
}

void LoggerModel::exportCsv()
{
    const QString path = m_operator.saveFileName(QStringLiteral("Export CSV"), m_folder,
                                                 QStringLiteral("CSV files (*.csv)"), true);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray bytes = csvOf(m_text).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_operator.beep();
        m_operator.message(QStringLiteral("The CSV file could not be written:\r\n%1\r\n%2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()),
                           Operator::Icon::Error);
    }
}

void LoggerModel::insertStatistics()
{
    if (m_text.isEmpty())
        return;
    setText(LogFormat::statisticsBlock(m_chart, m_clock.now()) + br + m_text);
    m_panel.setEnabled(QStringLiteral("Insert"), false);
    if (m_chartView)
        toggleView();
}

void LoggerModel::insertNote()
{
    if (m_text.isEmpty())
        return;
    const std::optional<QString> note =
        m_operator.inputBox(QStringLiteral("Insert Notes in DATA LOG"));
    if (!note || note->isEmpty())
        return;
    setText(LogFormat::noteBlock(*note) + m_text);
}

void LoggerModel::redrawChart()
{
    m_chart.setFrozen(false);
    {
        // One change for the whole rebuild, not one for every sample.
        const QSignalBlocker quiet(&m_chart);
        m_chart.clear();
        m_chart.setSamplePosition(0);
        m_chart.setSpan(50);
        LogFormat::Reader reader(m_text);
        while (const std::optional<LogFormat::Record> record = reader.next()) {
            for (int k = 1; k <= 9; ++k)
                m_chart.addSample(k - 1, channelValue(k - 1, record->number(k)));
            // The field with its tab as the status or error text of a live sample.
            if (record->marksStatus())
                stamp(QStringLiteral("\tstatus"), QStringLiteral("."));
            if (record->marksError())
                stamp(QStringLiteral("."), QStringLiteral("\terror"));
        }
        if (m_chart.sampleCount() > 2)
            m_chart.setSpan(m_chart.sampleCount());
    }
    emit m_chart.changed();
}

void LoggerModel::toggleView()
{
    m_chartView = !m_chartView;
    m_panel.setText(QStringLiteral("Command1"),
                    m_chartView ? QStringLiteral("&View Text") : QStringLiteral("&View Chart"));
    m_panel.setVisible(QStringLiteral("Strip1"), m_chartView);
    if (!m_chartView)
        m_panel.focus(QStringLiteral("LogText"));
}

void LoggerModel::orientation()
{
    const bool mirrored = m_chart.orientation() == StripChartModel::Orientation::RightToLeft;
    m_chart.setOrientation(mirrored ? StripChartModel::Orientation::LeftToRight
                                    : StripChartModel::Orientation::RightToLeft);
    m_panel.setText(QStringLiteral("Command5"),
                    mirrored ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"));
}

void LoggerModel::displayMode()
{
    const bool bars = m_chart.displayMode() == StripChartModel::DisplayMode::Bars;
    m_chart.setDisplayMode(bars ? StripChartModel::DisplayMode::Lines
                                : StripChartModel::DisplayMode::Bars);
    m_panel.setText(QStringLiteral("Command6"),
                    bars ? QStringLiteral("Display Norm") : QStringLiteral("Wrap Display"));
}

void LoggerModel::viewMaxLog()
{
    m_chart.setView(0, m_chart.sampleCount());
}

void LoggerModel::lineLabelClicked()
{
    m_chart.setSpan(50);
}

void LoggerModel::setLegends(const std::function<double(int)> &valueOf, const QString &afrMask,
                             const QString &title)
{
    const QChar degree = TextCodec::degreeSign;
    const QString texts[9] = {
        QStringLiteral("RPM ") + formatMask(valueOf(0) * 100, u"##000"),
        QStringLiteral("Load ") + formatMask(valueOf(1), u"00"),
        QStringLiteral("TPS ") + formatMask(valueOf(2), u"00") + u'%',
        QStringLiteral("IGN ") + formatMask(valueOf(3), u"00") + degree,
        formatMask(valueOf(4) / 10, u"#0.00") + QStringLiteral("mS"),
        QStringLiteral("Wat ") + formatMask(valueOf(5), u"#00") + degree + u'c',
        QStringLiteral("Air ") + formatMask(valueOf(6), u"#00") + degree + u'c',
        QStringLiteral("Batt ") + formatMask(valueOf(7), u"00.00") + u'v',
        QStringLiteral("AFR ") + formatMask(valueOf(8) / 5, afrMask),
    };
    for (int k = 0; k < 9; ++k)
        m_chart.setLegend(k, texts[k]);
    m_chart.setLegend(9, title);
}

void LoggerModel::showCursorValues()
{
    const int cursor = m_chart.cursor();
    setLegends([this, cursor](int c) { return m_chart.valueAt(c, cursor); }, QStringLiteral("0.00"),
               QStringLiteral("(Cursor)"));
}

void LoggerModel::showStatistic(Statistic which)
{
    switch (which) {
    case Statistic::Average:
        setLegends([this](int c) { return m_chart.average(c); }, QStringLiteral("0.0"),
                   QStringLiteral("(AVG)"));
        break;
    case Statistic::Maximum:
        setLegends([this](int c) { return m_chart.maximum(c); }, QStringLiteral("0.0"),
                   QStringLiteral("(MAX)"));
        break;
    case Statistic::Minimum:
        setLegends([this](int c) { return m_chart.minimum(c); }, QStringLiteral("0.0"),
                   QStringLiteral("(MIN)"));
        break;
    }
}

void LoggerModel::pageBack()
{
    const int samples = m_chart.sampleCount();
    if (samples <= 50)
        return;
    const int left = m_chart.viewLeft();
    if (left > 50) {
        m_chart.setView(left - 50, left);
        m_chart.setCursor(left - 1);
    } else {
        m_chart.setView(0, 50);
        m_chart.setCursor(49);
    }
}

void LoggerModel::pageForward()
{
    const int samples = m_chart.sampleCount();
    if (samples <= 50)
        return;
    const int a = m_chart.viewRight();
    if (samples >= a + 50) {
        m_chart.setView(a, a + 50);
        m_chart.setCursor(a + 1);
    } else {
        m_chart.setView(samples - 50, samples);
        m_chart.setCursor(samples - 1);
    }
}

bool LoggerModel::browseKey(int key)
{
    if (!m_chartView)
        return false;
    const int samples = m_chart.sampleCount();
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        pageForward();
        showCursorValues();
        emit caretToStart();
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        pageBack();
        showCursorValues();
        emit caretToStart();
        return true;
    case Qt::Key_End:
        if (samples > 50) {
            m_chart.setView(samples - 50, samples);
            m_chart.setCursor(samples - 1);
        }
        return true;
    case Qt::Key_Home:
        if (samples > 50) {
            m_chart.setView(0, 50);
            m_chart.setCursor(1);
        }
        return true;
    case Qt::Key_Left:
        if (m_chart.cursor() > 1) {
            m_chart.setCursor(m_chart.cursor() - 1);
            if (m_chart.viewLeft() > m_chart.cursor())
                pageBack();
        }
        emit caretToStart();
        showCursorValues();
        return true;
    case Qt::Key_Right:
        if (samples > m_chart.cursor()) {
            m_chart.setCursor(m_chart.cursor() + 1);
            if (m_chart.viewRight() < m_chart.cursor())
                pageForward();
        }
        emit caretToStart();
        showCursorValues();
        return true;
    default:
        return false;
    }
}

void LoggerModel::selectCursorRecord()
{
    if (m_text.isEmpty() || m_recording)
        return;
    const int n = m_chart.cursor();
    if (n < 1)
        return;
    m_panel.setText(QStringLiteral("LINE_Label"), QString::number(n));
    const QRegularExpression number(QStringLiteral("# %1\\b").arg(n));
    const QRegularExpressionMatch found = number.match(m_text);
    const qsizetype hash = found.hasMatch() ? found.capturedStart() : -1;
    const qsizetype from = hash >= 0 ? hash + 1 : 0;
    const qsizetype apostrophe = m_text.indexOf(u'\'', from);
    if (apostrophe < 0)
        return;
    emit selectText(from, apostrophe + 1);
    m_panel.focus(QStringLiteral("LogText"));
}
