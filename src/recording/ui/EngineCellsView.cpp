/*
 * Opens a window with a grid for one range of a recording. Rows are RPM sites and columns are load
 * sites, labelled from the recording where it says them and otherwise numbered. Each visited cell
 * shows the time spent there and the mean air/fuel ratio, shaded by its time relative to the
 * longest cell. A summary gives the total time and how many cells were visited. The window deletes
 * itself on close.
 */
#include "EngineCellsView.h"

#include "maps/ui/MapGrid.h"
#include "recording/EngineCells.h"
#include "recording/RecordingData.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Under a minute, seconds to one decimal (12345 ms is "12.3 s"). From a minute up, truncated m:ss
// (125000 ms is "2:05").
QString timeText(double ms)
{
    if (ms < 60000)
        return QString::number(ms / 1000, 'f', 1) + QStringLiteral(" s");
    const qint64 s = qint64(ms / 1000);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

EngineCellsView::EngineCellsView(const RecordingData &data, qsizetype from, qsizetype to,
                                 const QString &range, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("EngineCells"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(
        QStringLiteral("Where the Engine Ran - %1").arg(QFileInfo(data.path).fileName()));
    resize(1000, 640);
    const EngineCells cells = EngineCells::of(data, from, to);
    // Labels come from the state at the range's end, `to`.
    const EngineCells::Labels labels = EngineCells::labelsAt(data, to);
    constexpr int n = EngineCells::sites;
    auto *grid = new QTableWidget(n, n, this);
    grid->setObjectName(QStringLiteral("EngineCellsGrid"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Sites are 1-based. A missing or blank label falls back to the site number, so site 3 with no
    // label shows "3".
    const auto label = [](const QStringList &labels, int site) {
        const QString text = labels.value(site - 1).trimmed();
        return text.isEmpty() ? QString::number(site) : text;
    };
    QStringList rows, columns;
    for (int site = 1; site <= n; ++site) {
        rows << label(labels.rpm, site);
        columns << label(labels.load, site);
    }
    grid->setVerticalHeaderLabels(rows);
    grid->setHorizontalHeaderLabels(columns);
    // At least 1 ms, so a range with no time spent does not divide by zero below.
    const double longest = std::max(cells.longestMs(), 1.0);
    int visited = 0;
    for (int rpm = 1; rpm <= n; ++rpm) {
        for (int load = 1; load <= n; ++load) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (cells.visited(rpm, load)) {
                ++visited;
                const double afr = cells.meanAfr(rpm, load);
                item->setText(timeText(cells.timeMs(rpm, load)) +
                              (std::isnan(afr) ? QString() : u'\n' + QString::number(afr, 'f', 1)));
                // Heat scales a cell's time to 0..255 of the longest. The longest cell gets 255,
                // and one with half its time gets lround(127.5) = 128.
                item->setBackground(
                    MapGridModel::heat(int(std::lround(255 * cells.timeMs(rpm, load) / longest))));
                item->setForeground(Qt::black);
                item->setToolTip(QStringLiteral("%1 records").arg(cells.records(rpm, load)));
            }
            // Unvisited cells still get an empty item, so every position of the grid holds one.
            grid->setItem(rpm - 1, load - 1, item);
        }
    }
    // The numbering note is added only when the recording gives no RPM labels. The visited count
    // fills the last placeholder after the other three.
    auto *summary = new QLabel(
        QStringLiteral("%1. Rows: RPM sites; columns: load sites%2. Each visited cell shows the "
                       "time spent there and the mean air/fuel ratio. %3 in %4 of 256 cells.")
            .arg(range,
                 labels.rpm.isEmpty()
                     ? QStringLiteral(" (numbered: the recording does not say which ECU and "
                                      "sensor made it)")
                     : QString(),
                 timeText(cells.totalMs()))
            .arg(visited),
        this);
    summary->setObjectName(QStringLiteral("EngineCellsSummary"));
    summary->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addWidget(summary);
}
