#include "MapGrid.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>

using MapOperations::side;

void MapGridModel::show(const MapDocument *document, int block, const MapDocument *other)
{
    beginResetModel();
    m_document = document;
    m_block = block;
    m_other = other;
    endResetModel();
}

void MapGridModel::cellsChanged(const QList<int> &cells)
{
    for (int cell : cells) {
        const QModelIndex at = index(cell / side, cell % side);
        emit dataChanged(at, at);
    }
}

void MapGridModel::allChanged()
{
    emit dataChanged(index(0, 0), index(side - 1, side - 1));
}

int MapGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_document ? 0 : side;
}

int MapGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_document ? 0 : side;
}

QColor MapGridModel::heat(int value)
{
    // Blue through green and yellow to red: hue 240 down to 0.
    return QColor::fromHsv(int(240 - 240 * qBound(0, value, 255) / 255.0), 150, 255);
}

QVariant MapGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_document || !index.isValid())
        return {};
    const int cell = index.row() * side + index.column();
    const int value = m_document->value(m_block, cell);
    const int other = m_other ? m_other->value(m_block, cell) : value;
    switch (role) {
    case Qt::DisplayRole:
        return value == other ? QString::number(value)
                              : QStringLiteral("%1\n%2%3")
                                    .arg(value)
                                    .arg(value > other ? QStringLiteral("+") : QString())
                                    .arg(value - other);
    case Qt::EditRole:
        return value;
    case Qt::BackgroundRole:
        return heat(value);
    case Qt::ForegroundRole:
        // The heat colours are all light enough for black; a differing cell is dark red.
        return value == other ? QColor(Qt::black) : QColor(160, 0, 0);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
        return value == other ? QVariant()
                              : QStringLiteral("This map %1, the other %2").arg(value).arg(other);
    default:
        return {};
    }
}

QVariant MapGridModel::headerData(int section, Qt::Orientation, int role) const
{
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

Qt::ItemFlags MapGridModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool MapGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    emit valueTyped(index.row() * side + index.column(), value.toString());
    return false; // the workshop changes the document and says which cells changed
}

MapGridView::MapGridView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("MapGrid"));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setMinimumSectionSize(24);
    verticalHeader()->setMinimumSectionSize(18);
    setMinimumSize(16 * 32 + 40, 16 * 24 + 30);
}

MapOperations::Selection MapGridView::selection() const
{
    const QItemSelection selected =
        selectionModel() ? selectionModel()->selection() : QItemSelection();
    if (selected.isEmpty()) {
        const QModelIndex at = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
        return MapOperations::Selection::cell(at.row(), at.column());
    }
    const QItemSelectionRange &range = selected.first();
    return {range.top(), range.left(), range.bottom(), range.right()};
}

void MapGridView::keyPressEvent(QKeyEvent *event)
{
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus) {
            emit stepRequested(event->key() == Qt::Key_Plus ? 1 : -1);
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            emit copyRequested();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            emit pasteRequested();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void MapGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The numbers as large as the cells allow, readable on every colour.
    QFont f = font();
    const int cell = qMin(viewport()->width() / side, viewport()->height() / side);
    f.setPixelSize(qBound(9, cell / 3, 16));
    if (f != font())
        setFont(f);
}
