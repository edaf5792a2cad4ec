/*
 * Proxy over the workshop grid's model that puts the report's text, colours and tooltip on each
 * cell only while it holds a report, is not hidden and the grid shows the report's block. Every
 * other case, role and edit goes to the source model. show, clear and setHidden change every
 * cell's look, so each ends in allChanged.
 */
#include "SuggestionLayer.h"

#include "maps/ui/MapGrid.h"

#include <QColor>

#include <cmath>

void SuggestionLayer::show(const SuggestionReport &report, int block)
{
    m_report = report;
    m_block = block;
    allChanged();
}

void SuggestionLayer::clear()
{
    m_report.reset();
    allChanged();
}

void SuggestionLayer::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    allChanged();
}

// Without a source model or with no rows, index(0, 0) would be invalid, so nothing is signalled.
void SuggestionLayer::allChanged()
{
    // The whole grid at once (the grid keeps what is being typed in an open cell editor).
    if (sourceModel() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QColor SuggestionLayer::changeColour(double pct, double limitPct)
{
    // The share of the limit, capped at 1, sets the hue: pct -5 with limit 20 gives 0.25 and hue
    // 90. A limit of 0 or less gives red.
    const double share = limitPct > 0 ? std::min(1.0, std::abs(pct) / limitPct) : 1.0;
    // Hue 120 (green) down to 0 (red).
    return QColor::fromHsv(int(std::lround(120 * (1 - share))), 110, 255);
}

QVariant SuggestionLayer::data(const QModelIndex &index, int role) const
{
    const auto *grid = qobject_cast<const MapGridModel *>(sourceModel());
    // The block is checked on every call, so switching the grid to another block shows its plain
    // values without clearing the layer.
    if (!m_report || m_hidden || !grid || grid->block() != m_block || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const SuggestionReport::Cell &cell = m_report->cell(index.row(), index.column());
    // The value the grid holds now, set against the old and new values to show what the tuner has
    // done.
    const int now = QIdentityProxyModel::data(index, Qt::EditRole).toInt();
    const bool suggested = cell.newValue.has_value();
    switch (role) {
    case Qt::DisplayRole:
        if (!suggested)
            return QIdentityProxyModel::data(index, role);
        {
            // A tick once the cell holds the new value; the current value when it was changed to
            // something else; nothing while it is unchanged, including when old and new are equal.
            const QString state = now == *cell.newValue && now != cell.oldValue
                                      ? QStringLiteral(" ✓")
                                  : now != cell.oldValue ? QStringLiteral(" (now %1)").arg(now)
                                                         : QString();
            return QStringLiteral("%1 → %2\n").arg(cell.oldValue).arg(*cell.newValue) +
                   (cell.changePct() > 0 ? QStringLiteral("+") : QString()) +
                   QString::number(cell.changePct(), 'f', 1) + QStringLiteral(" %") + state;
        }
    case Qt::BackgroundRole:
        return suggested ? changeColour(cell.changePct(), m_report->maxChangePct)
                         : QColor(235, 235, 235);
    case Qt::ForegroundRole:
        return suggested ? QColor(Qt::black) : QColor(110, 110, 110);
    case Qt::ToolTipRole:
        if (!suggested)
            return cell.reason;
        return QStringLiteral("%1 samples in %2 s, median AFR %3, target %4%5")
            .arg(cell.samples)
            .arg(cell.seconds, 0, 'f', 1)
            .arg(cell.medianAfr, 0, 'f', 2)
            .arg(cell.target)
            .arg(cell.reason.isEmpty() ? QString() : QStringLiteral("; ") + cell.reason);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}
