/*
 * Builds the logger window over its model: a read-only column-title line, the log text box, the
 * strip chart, a two-column button grid and a Display group of channel and option boxes. The box
 * mirrors the model's log. A replacement refills it piece by piece through showText and fillSome,
 * an appended line is added at its end by appendText, and operator edits flow back through
 * setTextFromEditor. m_updatingText keeps the window's own writes from being sent back. The log's
 * CR LF line ends become single newlines in the box and are restored on the way out.
 */
#include "LoggerWindow.h"

#include "common/Operator.h"
#include "common/ui/PanelBinder.h"
#include "common/ui/PrintText.h"
#include "live/ui/StripChart.h"
#include "logging/LogChannels.h"
#include "logging/LoggerControls.h"
#include "logging/LoggerModel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The box keeps single newlines, e.g. "a\r\nb" becomes "a\nb".
QString forBox(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

LoggerWindow::LoggerWindow(LoggerModel &model, QWidget *mainWindow)
    : SatelliteWindow(mainWindow, WindowPlacement::programmerWindow), m_model(model)
{
    setObjectName(LoggerControls::window);
    resize(1000, 700);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto *header = new QLineEdit(this);
    header->setObjectName(LoggerControls::columnTitles);
    header->setReadOnly(true);
    header->setFont(fixed);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(LoggerControls::logText);
    m_text->setFont(fixed);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops every eight spaces of the fixed font.
    m_text->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(u' ') * 8);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        // Writes made by the window itself are skipped, and the box's newlines become CR LF again
        // so the model's text keeps its own line ends.
        if (!m_updatingText)
            m_model.setTextFromEditor(m_text->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
    });
    m_chart = new StripChart(model.chart(), this);
    m_chart->setObjectName(LoggerControls::chart);
    m_chart->setMinimumHeight(260);

    const struct
    {
        const char *name, *caption;
        std::function<void()> action;
    } buttons[] = {
        {LoggerControls::startStopButton, "&LOG Start", [this] { m_model.startStop(); }},
        {LoggerControls::quickLogButton, "View &Quick Data LOG", [this] { m_model.quick(); }},
        {LoggerControls::statisticsButton, "&Insert Statistics",
         [this] { m_model.insertStatistics(); }},
        {LoggerControls::noteButton, "Insert &Notes", [this] { m_model.insertNote(); }},
        {LoggerControls::redrawButton, "ReDraw Log", [this] { m_model.redrawChart(); }},
        {LoggerControls::averageButton, "Log AVG",
         [this] { m_model.showStatistic(LoggerModel::Statistic::Average); }},
        {LoggerControls::maximumButton, "Log MAX",
         [this] { m_model.showStatistic(LoggerModel::Statistic::Maximum); }},
        {LoggerControls::minimumButton, "Log MIN",
         [this] { m_model.showStatistic(LoggerModel::Statistic::Minimum); }},
        {LoggerControls::wholeLogButton, "View Max LOG", [this] { m_model.viewMaxLog(); }},
        {LoggerControls::viewButton, "&View Text", [this] { m_model.toggleView(); }},
        {LoggerControls::orientationButton, "Orientation", [this] { m_model.orientation(); }},
        {LoggerControls::displayModeButton, "Display Mode", [this] { m_model.displayMode(); }},
        {LoggerControls::saveButton, "&Save Log", [this] { m_model.save(); }},
        {LoggerControls::openButton, "&Open Log", [this] { m_model.open(); }},
        {LoggerControls::exportCsvButton, "&Export CSV", [this] { m_model.exportCsv(); }},
        {LoggerControls::printButton, "&Print Log", [this] { print(); }},
        {LoggerControls::clearButton, "&Clear Log", [this] { m_model.clear(); }},
        {LoggerControls::exitButton, "E&xit",
         [this] {
             // Set before close() so leaving() passes true to unload only for a close through
             // Exit.
             m_exitButton = true;
             close();
         }},
    };
    auto *buttonGrid = new QGridLayout;
    int i = 0;
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QLatin1String(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        connect(button, &QPushButton::clicked, this, b.action);
        // Two buttons a row: index 7 lands in row 3, column 1.
        buttonGrid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    auto *lineLabel = new QLabel(this);
    lineLabel->setObjectName(LoggerControls::recordNumber);
    lineLabel->setMinimumWidth(50);
    // The filter lets a press on this label reach eventFilter.
    lineLabel->installEventFilter(this);
    // The record-number label spans both columns, one row below the last row of buttons.
    buttonGrid->addWidget(lineLabel, i / 2 + 1, 0, 1, 2);

    auto *display = new QGroupBox(QStringLiteral("Display"), this);
    auto *boxes = new QGridLayout(display);
    const char *const channelCaptions[LogChannels::count] = {
        "&RPM", "LOA&D", "&T.P.S.", "I&Gnition", "INJ &mS", "&Wat", "&Air", "&Battery", "A&FR"};
    for (int c = 0; c < LogChannels::count; ++c) {
        auto *box = new QCheckBox(QLatin1String(channelCaptions[c]), display);
        box->setObjectName(QLatin1String(LoggerControls::channelBoxes[c]));
        // A swatch of the line's colour, framed so that a light colour shows on any window.
        QPixmap swatch(12, 12);
        // Black fill under a 10 by 10 colour square leaves a one-pixel frame.
        swatch.fill(Qt::black);
        QPainter(&swatch).fillRect(1, 1, 10, 10, StripChart::channelColour(c));
        box->setIcon(QIcon(swatch));
        connect(box, &QCheckBox::clicked, this, [this, c](bool checked) {
            // The panel's checked state is updated first, so the model reads the new state in
            // channelChecked.
            m_model.panel().setChecked(LoggerControls::channelBoxes[c], checked);
            m_model.channelChecked(c, checked);
        });
        // Five boxes a row: the nine channels fill rows 0 and 1, and the options take row 2.
        boxes->addWidget(box, c / 5, c % 5);
    }
    const struct
    {
        const char *name, *caption;
        std::function<void(bool)> action;
    } options[] = {
        {LoggerControls::thinLinesBox, "Thin lines", [this](bool on) { m_model.thinLines(on); }},
        {LoggerControls::coloursBox, "Colours", [this](bool on) { m_model.colours(on); }},
        {LoggerControls::aux1Box, "Aux 1", [](bool) {}},
        {LoggerControls::aux2Box, "Aux 2", [](bool) {}}};
    int column = 0;
    for (const auto &o : options) {
        auto *box = new QCheckBox(QLatin1String(o.caption), display);
        box->setObjectName(QLatin1String(o.name));
        connect(box, &QCheckBox::clicked, this, o.action);
        boxes->addWidget(box, 2, column++);
    }

    auto *side = new QVBoxLayout;
    side->addLayout(buttonGrid);
    side->addWidget(display);
    side->addStretch();
    auto *main = new QVBoxLayout;
    main->addWidget(header);
    main->addWidget(m_text, 1);
    main->addWidget(m_chart, 3);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addLayout(side);

    // A replaced log refills the whole box, while an appended one adds a single line.
    connect(&model.log(), &LogStore::replaced, this, &LoggerWindow::showText);
    connect(&model.log(), &LogStore::appended, this, &LoggerWindow::appendText);
    connect(&model, &LoggerModel::caretToStart, this,
            [this] { m_text->moveCursor(QTextCursor::Start); });
    connect(&model, &LoggerModel::selectText, this, [this](qsizetype from, qsizetype to) {
        // The model counts CR LF as two characters; the box keeps one a line.
        const QString before = m_model.text().left(from);
        // E.g. with the log "ab\r\ncd" and from 4 ('c'), the text before holds one '\n', so the
        // box position is 3, 'c' in "ab\ncd".
        const qsizetype breaksBefore = before.count(u'\n');
        const qsizetype breaksIn = m_model.text().mid(from, to - from).count(u'\n');
        QTextCursor cursor(m_text->document());
        cursor.setPosition(int(from - breaksBefore));
        cursor.setPosition(int(to - breaksBefore - breaksIn), QTextCursor::KeepAnchor);
        m_text->setTextCursor(cursor);
    });
    connect(&model.chart(), &StripChartModel::cursorMoved, this,
            [this] { m_model.showCursorValues(); });
    connect(&model.chart(), &StripChartModel::mouseReleased, this,
            [this] { m_model.selectCursorRecord(); });
    connect(&model.panel(), &ControlPanel::changed, this,
            [this](ControlPanel::Control *control, ControlPanel::Prop prop) {
                // When the model shows or hides the chart, the text height is refitted to match.
                if (prop == ControlPanel::Prop::Visible &&
                    control->name == QLatin1String(LoggerControls::chart))
                    fitView();
            });

    m_binder = new PanelBinder(model.panel(), this);
    model.load();
    m_binder->applyAll();
    // Run after applyAll, since the titles are set only then.
    header->setCursorPosition(0); // the titles from their start
    fitView();
}

void LoggerWindow::showText()
{
    // A long log goes into the box a piece at a time after the window has shown it with its
    // chart, so the window answers all along; the box is read-only until it is complete.
    m_fill = forBox(m_model.text());
    m_fillAt = 0;
    m_updatingText = true;
    // Clearing under the flag keeps an empty text from reaching the model as an edit.
    m_text->clear();
    m_updatingText = false;
    fillSome();
}

void LoggerWindow::fillSome()
{
    constexpr qsizetype piece = 256 * 1024;
    // Pieces are 256 Ki characters, stretched to the next newline so no line is split; e.g. from 0
    // in 600000 characters, the end moves from 262144 to just past the following newline, and with
    // no newline left the rest is taken whole.
    qsizetype end = qMin(m_fill.size(), m_fillAt + piece);
    if (end < m_fill.size()) {
        const qsizetype lineEnd = m_fill.indexOf(u'\n', end);
        end = lineEnd < 0 ? m_fill.size() : lineEnd + 1;
    }
    m_updatingText = true;
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringView(m_fill).mid(m_fillAt, end - m_fillAt).toString());
    m_updatingText = false;
    m_fillAt = end;
    const bool done = m_fillAt >= m_fill.size();
    // The box stays read-only while pieces remain, so no edit lands on a half-filled text.
    m_text->setReadOnly(!done);
    if (done) {
        m_fill.clear();
        m_fillAt = 0;
    } else {
        // The next piece comes on a later turn of the event loop, so events are handled between
        // pieces.
        QTimer::singleShot(0, this, &LoggerWindow::fillSome);
    }
}

bool LoggerWindow::textComplete() const
{
    // Complete once nothing is pending; fillSome clears m_fill after the last piece.
    return m_fill.isEmpty();
}

void LoggerWindow::appendText(const QString &line)
{
    // One line at the end: the rest of the text is never set again.
    if (!m_fill.isEmpty()) {
        // During a fill the line is queued after the pending text, which keeps the lines in order.
        m_fill += forBox(line);
        return;
    }
    m_updatingText = true;
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(forBox(line));
    // The caret goes after the new line.
    m_text->setTextCursor(cursor);
    m_updatingText = false;
}

void LoggerWindow::fitView()
{
    // Chart view: a one-line strip of text over the chart; text view: the text alone.
    const bool chart = m_model.chartView();
    // Two line spacings plus the frame on both sides, the horizontal scroll bar's height and 8
    // pixels of margin.
    const int line = 2 * QFontMetrics(m_text->font()).lineSpacing() + 2 * m_text->frameWidth() +
                     m_text->horizontalScrollBar()->sizeHint().height() + 8;
    m_text->setMaximumHeight(chart ? line : QWIDGETSIZE_MAX);
    m_chart->setVisible(chart);
}

void LoggerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window handle exists only once shown, so the filter goes on here and sees keys at window
    // level.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

bool LoggerWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == windowHandle() && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        if (type == QEvent::KeyPress) {
            if (k == Qt::Key_Shift)
                m_model.shiftPressed();
            else if (k == Qt::Key_Control || k == Qt::Key_C || k == Qt::Key_T)
                m_model.toggleView(); // the character still reaches the text box
            else
                return m_model.browseKey(k);
            return false;
        }
        // On release of a browsing key in chart view, the record under the cursor is selected in
        // the text.
        if (m_model.chartView() && (k == Qt::Key_End || k == Qt::Key_Home || k == Qt::Key_Left ||
                                    k == Qt::Key_Up || k == Qt::Key_Right || k == Qt::Key_Down))
            m_model.selectCursorRecord();
        return false;
    }
    // A press on the widget named LINE_Label sets the chart span to a page and is consumed.
    if (watched->objectName() == u"LINE_Label" && type == QEvent::MouseButtonPress) {
        m_model.lineLabelClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LoggerWindow::print()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(10);
    // The log text is printed in a 10-point general font.
    printText(m_model.op(), m_model.text(), font);
    // Focus goes back to the log text after printing.
    m_model.panel().focus(LoggerControls::logText);
}

void LoggerWindow::leaving()
{
    // The log is copied to the shared log only for a close through Exit; flush runs after unload,
    // so it sees the panel as unload left it.
    m_model.unload(m_exitButton);
    m_binder->flush();
}
