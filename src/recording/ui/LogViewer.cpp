/*
 * Builds the log viewer window and wires its buttons, channel list, chart, player and measures
 * together. A file is read in the background by one RecordingLoader, and shown() installs the
 * result as the shared m_data that the player and the chart both hold; a second loader reads an
 * overlay, which overlayRead() checks before laying it on the chart. The chart's view, overlay and
 * cursor changes all lead to refreshStatistics(), which rebuilds the status line from the cached
 * summary, while hovering leads to showReadout(). The player's position drives the chart's cursor
 * through playerMoved(), and the chart's clicks and steps go back to the player as seeks and
 * steps.
 */
#include "LogViewer.h"

#include "common/Operator.h"
#include "EngineCellsView.h"
#include "recording/RecordingExport.h"
#include "recording/RecordingLoader.h"
#include "recording/RecordingMeasures.h"
#include "recording/RecordingPlayer.h"
#include "RecordingChart.h"
#include "ViewerMeasures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Every control gets an object name through these two helpers.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    return box;
}

// A 14-pixel square of the colour with a black border: drawRect(0, 0, 13, 13) with a cosmetic pen
// covers pixels 0 to 13, the pixmap's outermost rows and columns.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

QString fileFilter()
{
    // Both case spellings of the QVL extension are listed.
    return QStringLiteral("Recordings and data logs (*.csv *.QVL *.qvl);;All files (*)");
}

} // namespace

LogViewer::LogViewer(Operator &op, Sources sources, QWidget *mainWindow)
    : SatelliteWindow(mainWindow, WindowPlacement::programmerWindow, Beside::Main), m_op(op),
      m_sources(std::move(sources)), m_loader(new RecordingLoader(this)),
      m_overlayLoader(new RecordingLoader(this)), m_player(new RecordingPlayer(this)),
      m_chart(new RecordingChart(this)), m_measures(new ViewerMeasures(this))
{
    setObjectName(QStringLiteral("LogViewer"));
    setWindowTitle(QStringLiteral("Quorvanta Log Viewer"));
    resize(1200, 760);
    m_chart->setObjectName(QStringLiteral("ViewerChart"));

    auto *openButton = button(this, "ViewerOpen", QStringLiteral("&Open..."));
    auto *overlayButton = button(this, "ViewerOverlay", QStringLiteral("O&verlay..."));
    overlayButton->setToolTip(QStringLiteral("Lay a second recording over this one, dashed, to "
                                             "compare a pull before and after a change."));
    m_removeOverlay = button(this, "ViewerOverlayRemove", QStringLiteral("Remove Overlay"));
    m_removeOverlay->setEnabled(false);
    auto *fitButton = button(this, "ViewerFitAll", QStringLiteral("&Fit All"));
    auto *exportButton =
        button(this, "ViewerExport", QStringLiteral("E&xport Visible Range as CSV..."));
    auto *cellsButton = button(this, "ViewerEngineCells", QStringLiteral("&Where the Engine Ran"));
    m_play = button(this, "ViewerPlay", QStringLiteral("&Play"));
    auto *back = button(this, "ViewerStepBack", QStringLiteral("Step &Back"));
    auto *forward = button(this, "ViewerStepForward", QStringLiteral("Step Forwar&d"));
    m_speed = new QComboBox(this);
    m_speed->setObjectName(QStringLiteral("ViewerSpeed"));
    // Each item's data is the speed factor itself, which the currentIndexChanged handler passes to
    // the player.
    for (const double speed : RecordingPlayer::speeds)
        m_speed->addItem(QString::number(speed) + QStringLiteral("\u00D7"), speed);
    m_speed->setCurrentIndex(2); // 1×
    auto *realTime = checkBox(this, "ViewerRealTime", QStringLiteral("Real ti&me"),
                              QStringLiteral("On: playback waits through the pauses of the "
                                             "recording as they were. Off: it skips them."));
    m_wholeRange =
        checkBox(this, "ViewerWholeRange", QStringLiteral("Keep the whole recording's ran&ge"),
                 QStringLiteral("Off: each channel's scale follows the visible time, "
                                "so a spike zoomed into fills the height."));
    m_clock = checkBox(this, "ViewerClockTime", QStringLiteral("Time of da&y"),
                       QStringLiteral("The time axis shows the time of day instead of the time "
                                      "since the start (for recordings that say when they "
                                      "started)."));
    // Disabled until shown() finds a file that gives its start time and its own timing.
    m_clock->setEnabled(false);

    auto *tools = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{openButton, overlayButton, m_removeOverlay,
                                                       fitButton, exportButton, cellsButton})
        tools->addWidget(w);
    tools->addStretch();
    // Playback on a row of its own: both rows fit a 1024-pixel screen.
    auto *playback = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{back, m_play, forward, m_speed, realTime})
        playback->addWidget(w);
    playback->addStretch();

    m_channels = new QListWidget(this);
    m_channels->setObjectName(QStringLiteral("ViewerChannels"));
    m_channels->setMaximumWidth(200);
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("ViewerReadout"));
    m_readout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_readout->setWordWrap(true);
    m_readout->setMinimumWidth(170);
    m_readout->setMaximumWidth(260);
    auto *split = new QSplitter(this);
    split->addWidget(m_channels);
    split->addWidget(m_chart);
    split->addWidget(m_readout);
    // Index 1 is the chart, so it alone takes the extra width.
    split->setStretchFactor(1, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("ViewerStatus"));
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ViewerProgress"));
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(240);
    // Hidden until a read starts; shown() and overlayRead() hide it again.
    m_progress->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_clock);
    bottom->addWidget(m_wholeRange);
    bottom->addWidget(m_progress);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(playback);
    layout->addWidget(split, 1);
    layout->addWidget(m_measures);
    layout->addLayout(bottom);

    connect(openButton, &QPushButton::clicked, this, [this] {
        const QString path = m_op.openFileName(QStringLiteral("Open a Recording or Data Log"),
                                               m_sources.recordingsFolder, fileFilter());
        if (!path.isEmpty())
            openFile(path);
    });
    connect(overlayButton, &QPushButton::clicked, this, [this] {
        // An overlay needs a shown file with records; the file dialog starts in that file's
        // folder.
        if (!m_data || m_data->size() == 0) {
            m_status->setText(QStringLiteral("Open a recording with records first: Overlay... "
                                             "lays a second one over it."));
            return;
        }
        const QString path =
            m_op.openFileName(QStringLiteral("Lay a Recording over This One"),
                              QFileInfo(m_data->path).absolutePath(), fileFilter());
        if (!path.isEmpty())
            openOverlay(path);
    });
    connect(m_removeOverlay, &QPushButton::clicked, this, [this] {
        // A null overlay makes the chart drop its overlay.
        m_chart->setOverlay(nullptr);
        m_removeOverlay->setEnabled(false);
    });
    connect(fitButton, &QPushButton::clicked, m_chart, &RecordingChart::fitAll);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // With no records there is nothing to export, so the button does nothing.
        if (!m_data || m_data->size() == 0)
            return;
        const QString path = m_op.saveFileName(QStringLiteral("Export Visible Range as CSV"),
                                               QFileInfo(m_data->path).absolutePath(),
                                               QStringLiteral("CSV files (*.csv)"));
        if (!path.isEmpty())
            exportVisible(path);
    });
    connect(cellsButton, &QPushButton::clicked, this, &LogViewer::showEngineCells);
    connect(m_play, &QPushButton::clicked, this, &LogViewer::togglePlay);
    connect(back, &QPushButton::clicked, this, [this] { m_player->step(-1); });
    connect(forward, &QPushButton::clicked, this, [this] { m_player->step(1); });
    connect(m_speed, &QComboBox::currentIndexChanged, this,
            [this] { m_player->setSpeed(m_speed->currentData().toDouble()); });
    connect(realTime, &QCheckBox::toggled, m_player, &RecordingPlayer::setRealTime);
    connect(m_player, &RecordingPlayer::positionChanged, this, &LogViewer::playerMoved);
    connect(m_player, &RecordingPlayer::playingChanged, this, [this](bool playing) {
        m_play->setText(playing ? QStringLiteral("&Pause") : QStringLiteral("&Play"));
    });
    // A click on the chart goes to the player, whose positionChanged comes back through
    // playerMoved to set the chart's cursor, so the playhead and the cursor stay one.
    connect(m_chart, &RecordingChart::cursorRequested, m_player, &RecordingPlayer::seekRecord);
    connect(m_chart, &RecordingChart::stepRequested, m_player, &RecordingPlayer::step);
    connect(m_chart, &RecordingChart::hovered, this, &LogViewer::showReadout);
    connect(m_wholeRange, &QCheckBox::toggled, m_chart, &RecordingChart::setWholeRange);
    connect(m_clock, &QCheckBox::toggled, m_chart, &RecordingChart::setClockTime);
    connect(m_channels, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling) // the list's clearing unselects, not the tuner
            m_chart->setAxisChannel(row);
    });
    // Two loops because an initializer_list needs one type: viewChanged and overlayMoved take no
    // argument, the cursor signals take a record.
    for (const auto changed : {&RecordingChart::viewChanged, &RecordingChart::overlayMoved})
        connect(m_chart, changed, this, &LogViewer::refreshStatistics);
    for (const auto moved : {&RecordingChart::cursorMoved, &RecordingChart::secondCursorMoved})
        connect(m_chart, moved, this, &LogViewer::refreshStatistics);
    // itemChanged also fires while fillChannels sets the check states, hence the m_filling guard.
    connect(m_channels, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        m_chart->setShown(m_channels->row(item), item->checkState() == Qt::Checked);
        refreshStatistics();
    });
    // Both loaders drive the same progress bar.
    connect(m_loader, &RecordingLoader::progress, m_progress, &QProgressBar::setValue);
    connect(m_loader, &RecordingLoader::loaded, this, &LogViewer::shown);
    connect(m_overlayLoader, &RecordingLoader::progress, m_progress, &QProgressBar::setValue);
    connect(m_overlayLoader, &RecordingLoader::loaded, this, &LogViewer::overlayRead);
    m_status->setText(QStringLiteral("Open a recording (File > Record Session makes them) or a "
                                     "data log."));
}

LogViewer::~LogViewer() = default;

// The window going away stops playback and abandons both reads.
void LogViewer::leaving()
{
    m_player->pause();
    m_loader->cancel();
    m_overlayLoader->cancel();
}

void LogViewer::openFile(const QString &path)
{
    m_player->pause();
    // A pending overlay read is cancelled so it cannot arrive over the file that replaces the
    // shown one.
    m_overlayLoader->cancel();
    m_status->setText(QStringLiteral("Reading %1...").arg(QDir::toNativeSeparators(path)));
    m_progress->setValue(0);
    m_progress->show();
    m_loader->load(path);
}

void LogViewer::openOverlay(const QString &path)
{
    if (!m_data)
        return;
    m_status->setText(QStringLiteral("Reading %1 to lay over %2...")
                          .arg(QDir::toNativeSeparators(path), QFileInfo(m_data->path).fileName()));
    m_progress->setValue(0);
    m_progress->show();
    m_overlayLoader->load(path);
}

// Installs a newly read file, or reports why it cannot be shown and keeps the previous one.
void LogViewer::shown(std::shared_ptr<const RecordingData> data)
{
    m_progress->hide();
    const QString name = QDir::toNativeSeparators(data->path);
    if (!data->error.isEmpty()) {
        m_status->setText(QStringLiteral("%1 cannot be shown: %2.").arg(name, data->error));
        m_op.message(m_status->text(), Operator::Icon::Error);
        // fileOpened is emitted on failure too, so a waiter learns the read ended; data() then
        // still gives the previous file.
        emit fileOpened();
        return;
    }
    m_data = std::move(data);
    m_player->setData(m_data);
    m_chart->setData(m_data);
    // The chart's setData drops any overlay, so Remove Overlay has nothing to remove.
    m_removeOverlay->setEnabled(false);
    setWindowTitle(QStringLiteral("Quorvanta Log Viewer - %1").arg(QFileInfo(name).fileName()));
    // Runs after the chart's setData, because the check marks come from the chart's first choice
    // of shown channels.
    fillChannels();
    // Computed once per file; the status line is rebuilt from it on each view or cursor change.
    m_summary = RecordingMeasures::summary(*m_data);
    m_clock->setEnabled(m_data->start.isValid() && !m_data->timeInRecords);
    m_chart->setClockTime(m_clock->isChecked());
    m_status->setText(m_summary);
    refreshStatistics();
    // Back to the hint until the mouse is over a record.
    showReadout(-1);
    m_chart->setFocus();
    emit fileOpened();
}

// Checks an overlay that has been read: an error, no records, or no channel shared with the shown
// file refuses it, the first of these that holds giving the message.
void LogViewer::overlayRead(std::shared_ptr<const RecordingData> data)
{
    m_progress->hide();
    const QString name = QDir::toNativeSeparators(data->path);
    QString refused;
    if (!data->error.isEmpty())
        refused = QStringLiteral("%1 cannot be laid over: %2.").arg(name, data->error);
    else if (data->size() == 0)
        refused = QStringLiteral("%1 cannot be laid over: it has no records.").arg(name);
    else if (m_data && RecordingOverlay(*m_data, data).sharedChannels() == 0)
        refused = QStringLiteral("%1 cannot be laid over %2: they have no channel in common.")
                      .arg(name, QFileInfo(m_data->path).fileName());
    if (!m_data)
        return;
    if (!refused.isEmpty()) {
        m_status->setText(refused);
        m_op.message(refused, Operator::Icon::Error);
        emit overlaid();
        return;
    }
    m_chart->setOverlay(data);
    m_removeOverlay->setEnabled(true);
    QString said = QStringLiteral("%1 laid over, dashed, start at start.").arg(name);
    // A note is added only when the two files differ in whether they carry their own timing.
    if (data->timeInRecords != m_data->timeInRecords)
        said += data->timeInRecords ? QStringLiteral(" It does not say its timing: its records "
                                                     "are drawn 175 ms apart.")
                                    : QStringLiteral(" This log does not say its timing: the "
                                                     "overlay is drawn on its counted axis.");
    // The summary stays in front, so the status line still describes the shown file.
    m_status->setText(m_summary + QStringLiteral(". ") + said);
    emit overlaid();
}

// Rebuilds the channel list so that row c is channel c, which setShown and setAxisChannel rely on;
// m_filling is raised while clear() and setCheckState fire the list's signals.
void LogViewer::fillChannels()
{
    m_filling = true;
    m_channels->clear();
    for (int c = 0; c < int(m_data->channels.size()); ++c) {
        const RecordingData::Channel &channel = m_data->channels[size_t(c)];
        const QString unit = channel.unit;
        // Labelled "name (unit)", or just the name when the unit is empty.
        auto *item = new QListWidgetItem(
            swatch(RecordingChart::colour(c)),
            unit.isEmpty() ? channel.name : QStringLiteral("%1 (%2)").arg(channel.name, unit),
            m_channels);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(m_chart->shown(c) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// Refreshes the measures and the status line for the current view and cursor.
void LogViewer::refreshStatistics()
{
    if (!m_data)
        return;
    m_measures->refresh(*m_chart);
    const qsizetype from = m_data->firstAtOrAfter(m_chart->fromMs());
    // to is one past the last visible record: if firstAtOrAfter gives 5 and lastAtOrBefore gives
    // 9, to is 10 and the range shown is records 5 to 9.
    const qsizetype to = m_data->lastAtOrBefore(m_chart->toMs()) + 1;
    const qsizetype at = m_chart->cursorRecord();
    if (m_data->size() > 0)
        m_status->setText(
            m_summary +
            QStringLiteral(".  Showing %1%2.")
                .arg(RecordingMeasures::range(*m_data, from, to - 1),
                     at >= 0 ? QStringLiteral("; cursor at record %1").arg(at + 1) : QString()));
}

// Fills the read-out beside the chart for one record, with m_readoutText keeping the same lines as
// plain text; -1 or a record out of range brings back the hint.
void LogViewer::showReadout(qsizetype record)
{
    if (!m_data || record < 0 || record >= m_data->size()) {
        m_readoutText.clear();
        m_readout->setText(QStringLiteral("<i>The values at the mouse show here.</i>"));
        return;
    }
    const std::vector<int> channels = m_chart->shownChannels();
    const QStringList lines =
        RecordingMeasures::readout(*m_data, m_chart->overlay(), channels, record);
    const QString where = RecordingMeasures::where(*m_data, record);
    m_readoutText = (QStringList{where} + lines).join(u'\n');
    QString html =
        QStringLiteral("<b>%1</b>")
            .arg(where.toHtmlEscaped().replace(QStringLiteral(", "), QStringLiteral("<br>")));
    // Line k is coloured as channels[k], so readout's lines pair one to one, in order, with the
    // shown channels.
    for (int k = 0; k < lines.size(); ++k)
        html +=
            QStringLiteral("<br><span style=\"color:%1\">%2</span>")
                .arg(RecordingChart::colour(channels[size_t(k)]).name(), lines[k].toHtmlEscaped());
    m_readout->setText(html);
}

QString LogViewer::readout() const
{
    return m_readoutText;
}

QString LogViewer::status() const
{
    return m_status->text();
}

// Writes the visible records to a CSV file, showing any failure in a message and returning false.
bool LogViewer::exportVisible(const QString &path)
{
    QString error;
    const qsizetype from = m_data->firstAtOrAfter(m_chart->fromMs());
    // Unlike refreshStatistics, to here is the last visible record itself, so from 5 to 9 writes 5
    // records.
    const qsizetype to = m_data->lastAtOrBefore(m_chart->toMs());
    if (!RecordingExport::writeCsv(*m_data, from, to, path, &error)) {
        m_op.message(QStringLiteral("The visible range could not be written to %1: %2.")
                         .arg(QDir::toNativeSeparators(path), error),
                     Operator::Icon::Error);
        return false;
    }
    m_status->setText(QStringLiteral("%1 records written to %2.")
                          .arg(to - from + 1)
                          .arg(QDir::toNativeSeparators(path)));
    return true;
}

// Opens a new window of the cells where the engine ran over the visible records, or explains why
// there are none.
void LogViewer::showEngineCells()
{
    if (!m_data)
        return;
    // Files without RPM sites have no cells to show.
    if (m_data->rpmSite.empty()) {
        m_op.message(QStringLiteral("This file has no running cells: only session recordings "
                                    "(File > Record Session) say where the engine ran."),
                     Operator::Icon::Information);
        return;
    }
    const qsizetype from = m_data->firstAtOrAfter(m_chart->fromMs());
    const qsizetype to = m_data->lastAtOrBefore(m_chart->toMs());
    // to below from means no record lies inside the view, such as when the view sits in a gap.
    if (to < from) {
        m_op.message(QStringLiteral("No records are in the visible range (a gap in the "
                                    "recording): zoom out to see where the engine ran."),
                     Operator::Icon::Information);
        return;
    }
    auto *view =
        new EngineCellsView(*m_data, from, to, RecordingMeasures::range(*m_data, from, to), this);
    view->show();
}

void LogViewer::togglePlay()
{
    if (m_player->playing()) {
        m_player->pause();
        return;
    }
    // Emitted before play() so whatever follows the player is hooked up before it moves.
    emit playbackStarted();
    m_player->play();
}

// Moves the chart's cursor to the player's record, scrolling the view when the record lies outside
// it.
void LogViewer::playerMoved(qsizetype record)
{
    if (!m_data || record < 0 || record >= m_data->size())
        return;
    const double ms = m_data->timeMs[size_t(record)];
    // The view follows the cursor (played or stepped) when it runs out of the visible range.
    if (ms < m_chart->fromMs() || ms > m_chart->toMs()) {
        const double width = m_chart->toMs() - m_chart->fromMs();
        // The new view keeps its width and puts the record a tenth from the left: a view of 0 to
        // 1000 ms and a record at 1500 ms give 1400 to 2400 ms, which setView then clamps to the
        // recording.
        m_chart->setView(ms - width * 0.1, ms + width * 0.9);
    }
    m_chart->setCursorRecord(record);
}
