#include "LogViewer.h"

#include "common/NumberFormat.h"
#include "common/Operator.h"
#include "EngineCellsView.h"
#include "recording/RecordingExport.h"
#include "recording/RecordingLoader.h"
#include "recording/RecordingPlayer.h"
#include "RecordingChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

QString duration(double ms)
{
    const qint64 s = qint64(ms / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString valueText(double v)
{
    return std::isnan(v) ? QString() : shortestFloatText(float(std::round(v * 1000) / 1000));
}

} // namespace

LogViewer::LogViewer(Operator &op, Sources sources, QWidget *mainWindow)
    : SatelliteWindow(mainWindow, WindowPlacement::programmerWindow, Beside::Main), m_op(op),
      m_sources(std::move(sources)), m_loader(new RecordingLoader(this)),
      m_player(new RecordingPlayer(this)), m_chart(new RecordingChart(this))
{
    setObjectName(QStringLiteral("LogViewer"));
    setWindowTitle(QStringLiteral("Quorvanta Log Viewer"));
    resize(1100, 720);
    m_chart->setObjectName(QStringLiteral("ViewerChart"));

    auto *openButton = button(this, "ViewerOpen", QStringLiteral("&Open..."));
    auto *fitButton = button(this, "ViewerFitAll", QStringLiteral("&Fit All"));
    auto *exportButton =
        button(this, "ViewerExport", QStringLiteral("E&xport Visible Range as CSV..."));
    auto *cellsButton = button(this, "ViewerEngineCells", QStringLiteral("&Where the Engine Ran"));
    m_play = button(this, "ViewerPlay", QStringLiteral("&Play"));
    auto *back = button(this, "ViewerStepBack", QStringLiteral("Step &Back"));
    auto *forward = button(this, "ViewerStepForward", QStringLiteral("Step Forwar&d"));
    m_speed = new QComboBox(this);
    m_speed->setObjectName(QStringLiteral("ViewerSpeed"));
    for (const double speed : RecordingPlayer::speeds)
        m_speed->addItem(QString::number(speed) + QStringLiteral("\u00D7"), speed);
    m_speed->setCurrentIndex(2); // 1×
    m_wholeRange = new QCheckBox(QStringLiteral("Keep the whole recording's ran&ge"), this);
    m_wholeRange->setObjectName(QStringLiteral("ViewerWholeRange"));
    m_wholeRange->setToolTip(QStringLiteral("Off: each channel's scale follows the visible time, "
                                            "so a spike zoomed into fills the height."));

    auto *tools = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(openButton), static_cast<QWidget *>(fitButton),
                       static_cast<QWidget *>(exportButton), static_cast<QWidget *>(cellsButton)})
        tools->addWidget(w);
    tools->addStretch();
    for (QWidget *w : {static_cast<QWidget *>(back), static_cast<QWidget *>(m_play),
                       static_cast<QWidget *>(forward), static_cast<QWidget *>(m_speed)})
        tools->addWidget(w);

    m_channels = new QListWidget(this);
    m_channels->setObjectName(QStringLiteral("ViewerChannels"));
    m_channels->setMaximumWidth(200);
    auto *split = new QSplitter(this);
    split->addWidget(m_channels);
    split->addWidget(m_chart);
    split->setStretchFactor(1, 1);

    m_statistics = new QTableWidget(0, 6, this);
    m_statistics->setObjectName(QStringLiteral("ViewerStatistics"));
    m_statistics->setHorizontalHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Unit"),
                                             QStringLiteral("At cursor"), QStringLiteral("Min"),
                                             QStringLiteral("Max"), QStringLiteral("Mean")});
    m_statistics->verticalHeader()->hide();
    m_statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statistics->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_statistics->setMaximumHeight(170);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("ViewerStatus"));
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ViewerProgress"));
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(240);
    m_progress->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_wholeRange);
    bottom->addWidget(m_progress);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);
    layout->addWidget(m_statistics);
    layout->addLayout(bottom);

    connect(openButton, &QPushButton::clicked, this, [this] {
        const QString path = m_op.openFileName(
            QStringLiteral("Open a Recording or Data Log"), m_sources.recordingsFolder,
            QStringLiteral("Recordings and data logs (*.csv *.QVL *.qvl);;All files (*)"));
        if (!path.isEmpty())
            openFile(path);
    });
    connect(fitButton, &QPushButton::clicked, m_chart, &RecordingChart::fitAll);
    connect(exportButton, &QPushButton::clicked, this, [this] {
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
    connect(m_player, &RecordingPlayer::positionChanged, this, &LogViewer::playerMoved);
    connect(m_player, &RecordingPlayer::playingChanged, this, [this](bool playing) {
        m_play->setText(playing ? QStringLiteral("&Pause") : QStringLiteral("&Play"));
    });
    connect(m_chart, &RecordingChart::seekRequested, this,
            [this](double ms) { m_player->seekTime(ms); });
    connect(m_chart, &RecordingChart::stepRequested, m_player, &RecordingPlayer::step);
    connect(m_wholeRange, &QCheckBox::toggled, m_chart, &RecordingChart::setWholeRange);
    connect(m_channels, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling) // the list's clearing unselects, not the tuner
            m_chart->setAxisChannel(row);
    });
    connect(m_chart, &RecordingChart::viewChanged, this, &LogViewer::refreshStatistics);
    connect(m_chart, &RecordingChart::cursorMoved, this, &LogViewer::refreshStatistics);
    connect(m_channels, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        m_chart->setShown(m_channels->row(item), item->checkState() == Qt::Checked);
        refreshStatistics();
    });
    connect(m_loader, &RecordingLoader::progress, m_progress, &QProgressBar::setValue);
    connect(m_loader, &RecordingLoader::loaded, this, &LogViewer::shown);
    m_status->setText(QStringLiteral("Open a recording (File > Record Session makes them) or a "
                                     "data log."));
}

LogViewer::~LogViewer() = default;

void LogViewer::leaving()
{
    m_player->pause();
    m_loader->cancel();
}

void LogViewer::openFile(const QString &path)
{
    m_player->pause();
    m_status->setText(QStringLiteral("Reading %1...").arg(QDir::toNativeSeparators(path)));
    m_progress->setValue(0);
    m_progress->show();
    m_loader->load(path);
}

void LogViewer::shown(std::shared_ptr<const RecordingData> data)
{
    m_progress->hide();
    const QString name = QDir::toNativeSeparators(data->path);
    if (!data->error.isEmpty()) {
        m_status->setText(QStringLiteral("%1 cannot be shown: %2.").arg(name, data->error));
        m_op.message(m_status->text(), Operator::Icon::Error);
        emit opened();
        return;
    }
    m_data = std::move(data);
    m_player->setData(m_data);
    m_chart->setData(m_data);
    setWindowTitle(QStringLiteral("Quorvanta Log Viewer - %1").arg(QFileInfo(name).fileName()));
    fillChannels();
    m_summary =
        QStringLiteral("%1: %2 records, %3")
            .arg(name)
            .arg(m_data->size())
            .arg(m_data->size() > 0 ? duration(m_data->timeMs.back() - m_data->timeMs.front())
                                    : QStringLiteral("0:00:00"));
    if (m_data->skippedLines > 0)
        m_summary +=
            QStringLiteral(". Left out %1 damaged %2: %3.")
                .arg(m_data->skippedLines)
                .arg(m_data->skippedLines == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
                     m_data->skipReasons.join(QStringLiteral("; ")));
    if (m_data->timeInRecords)
        m_summary += QStringLiteral(". The log does not say how far apart its records are: the "
                                    "axis counts records");
    m_status->setText(m_summary);
    refreshStatistics();
    m_chart->setFocus();
    emit opened();
}

void LogViewer::fillChannels()
{
    m_filling = true;
    m_channels->clear();
    for (int c = 0; c < int(m_data->channels.size()); ++c) {
        const RecordingData::Channel &channel = m_data->channels[size_t(c)];
        const QString unit = channel.unit;
        auto *item = new QListWidgetItem(
            swatch(RecordingChart::colour(c)),
            unit.isEmpty() ? channel.name : QStringLiteral("%1 (%2)").arg(channel.name, unit),
            m_channels);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(m_chart->shown(c) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void LogViewer::refreshStatistics()
{
    if (!m_data)
        return;
    const qsizetype from = m_data->firstAtOrAfter(m_chart->fromMs());
    const qsizetype to = m_data->lastAtOrBefore(m_chart->toMs()) + 1;
    const double cursorMs = m_chart->cursorMs();
    const qsizetype at =
        cursorMs >= 0 ? std::max<qsizetype>(m_data->lastAtOrBefore(cursorMs), 0) : -1;
    int rows = 0;
    for (int c = 0; c < int(m_data->channels.size()); ++c)
        rows += m_chart->shown(c);
    m_statistics->setRowCount(rows);
    int row = 0;
    for (int c = 0; c < int(m_data->channels.size()); ++c) {
        if (!m_chart->shown(c))
            continue;
        const RecordingData::Channel &channel = m_data->channels[size_t(c)];
        const RangeSummary::Stats stats = channel.summary.over(from, to);
        const QStringList cells = {channel.name,
                                   channel.unit,
                                   at >= 0 ? valueText(channel.values[size_t(at)]) : QString(),
                                   stats.any() ? valueText(stats.min) : QString(),
                                   stats.any() ? valueText(stats.max) : QString(),
                                   stats.any() ? valueText(stats.mean()) : QString()};
        for (int k = 0; k < cells.size(); ++k) {
            QTableWidgetItem *item = m_statistics->item(row, k);
            if (!item) {
                item = new QTableWidgetItem;
                m_statistics->setItem(row, k, item);
            }
            item->setText(cells[k]);
            if (k == 0)
                item->setForeground(RecordingChart::colour(c));
        }
        ++row;
    }
    if (m_data->size() > 0)
        m_status->setText(
            m_summary +
            QStringLiteral(".  Showing %1%2.")
                .arg(rangeText(from, to - 1),
                     at >= 0 ? QStringLiteral("; cursor at record %1").arg(at + 1) : QString()));
}

QString LogViewer::rangeText(qsizetype from, qsizetype to) const
{
    const qsizetype count = std::max<qsizetype>(to - from + 1, 0);
    if (count == 0)
        return QStringLiteral("no records");
    if (m_data->timeInRecords)
        return QStringLiteral("records %1 to %2 (%3 records)").arg(from + 1).arg(to + 1).arg(count);
    return QStringLiteral("%1 to %2 (records %3 to %4, %5 records)")
        .arg(duration(m_data->timeMs[size_t(from)]), duration(m_data->timeMs[size_t(to)]))
        .arg(from + 1)
        .arg(to + 1)
        .arg(count);
}

QString LogViewer::status() const
{
    return m_status->text();
}

bool LogViewer::exportVisible(const QString &path)
{
    QString error;
    const qsizetype from = m_data->firstAtOrAfter(m_chart->fromMs());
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

void LogViewer::showEngineCells()
{
    if (!m_data)
        return;
    if (m_data->rpmSite.empty()) {
        m_op.message(QStringLiteral("This file has no running cells: only session recordings "
                                    "(File > Record Session) say where the engine ran."),
                     Operator::Icon::Information);
        return;
    }
    const qsizetype from = m_data->firstAtOrAfter(m_chart->fromMs());
    const qsizetype to = m_data->lastAtOrBefore(m_chart->toMs());
    if (to < from) {
        m_op.message(QStringLiteral("No records are in the visible range (a gap in the "
                                    "recording): zoom out to see where the engine ran."),
                     Operator::Icon::Information);
        return;
    }
    auto *view = new EngineCellsView(*m_data, from, to, rangeText(from, to), this);
    view->show();
}

void LogViewer::togglePlay()
{
    if (m_player->playing()) {
        m_player->pause();
        return;
    }
    emit playbackStarted();
    m_player->play();
}

void LogViewer::playerMoved(qsizetype record)
{
    if (!m_data || record >= m_data->size())
        return;
    const double ms = m_data->timeMs[size_t(record)];
    // The view follows the cursor (played or stepped) when it runs out of the visible range.
    if (ms < m_chart->fromMs() || ms > m_chart->toMs()) {
        const double width = m_chart->toMs() - m_chart->fromMs();
        m_chart->setView(ms - width * 0.1, ms + width * 0.9);
    }
    m_chart->setCursor(ms);
}
