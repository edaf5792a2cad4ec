/*
 * Shows one block of a map as a 16 x 16 table. MapGridModel reads values, differences from another
 * map and heat colours straight from the MapDocument it is pointed at and never changes it: typed
 * text leaves through valueTyped, and whoever changes the document must report the cells through
 * cellsChanged or allChanged. MapGridView adds the rectangular selection the operations take,
 * per-block memory of selection and current cell, access to a value typed but not committed, plus
 * and minus as step keys, and a font that follows the cell size. TypingDelegate keeps the typed
 * text of an open editor through those repaints.
 */
#include "MapGrid.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QStyledItemDelegate>

using MapOperations::side;

namespace {

// A cell editor the tuner has typed into keeps the text: the view puts a cell's value into its
// editor whenever the model says the cell changed, and a repaint of the whole grid (another
// layer shown, a background reading done) says so of every cell.
class TypingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        // An editor that is no line edit, or one not yet typed into, is refreshed as usual; typing
        // sets isModified, so the tuner's text survives allChanged.
        if (!line || !line->isModified())
            QStyledItemDelegate::setEditorData(editor, index);
    }
};

} // namespace

void MapGridModel::show(const MapDocument *document, int block, const MapDocument *other)
{
    // The model is reset only when a document appears or disappears, because rowCount and
    // columnCount switch between 0 and 16 then; between two documents or blocks the shape stays,
    // and dataChanged over every cell keeps the selection and an open editor.
    const bool reset = (document == nullptr) != (m_document == nullptr);
    if (reset)
        beginResetModel();
    m_document = document;
    m_block = block;
    m_other = other;
    if (reset) {
        endResetModel();
        return;
    }
    allChanged();
}

void MapGridModel::setSites(const QStringList &rows, const QStringList &columns)
{
    if (rows == m_rowSites && columns == m_columnSites)
        return;
    m_rowSites = rows;
    m_columnSites = columns;
    // Without a document there are no rows or columns whose headers could change.
    if (m_document) {
        emit headerDataChanged(Qt::Vertical, 0, side - 1);
        emit headerDataChanged(Qt::Horizontal, 0, side - 1);
    }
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
    // With no document index(0, 0) is invalid, so nothing is emitted then.
    if (m_document)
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
    // Without a comparison other equals value, so no cell shows a difference.
    const int other = m_other ? m_other->value(m_block, cell) : value;
    switch (role) {
    case Qt::DisplayRole:
        // A negative difference brings its own sign: 120 against 100 shows 120 over +20, 90
        // against 100 shows 90 over -10.
        return value == other ? QString::number(value)
                              : QStringLiteral("%1\n%2%3")
                                    .arg(value)
                                    .arg(value > other ? QStringLiteral("+") : QString())
                                    .arg(value - other);
    case Qt::EditRole:
        // A text, so that the cell editor passes on what was typed as it stands.
        return QString::number(value);
    case Qt::BackgroundRole:
        return heat(value);
    case Qt::ForegroundRole:
        // The heat colours are all light enough for black; a differing cell is dark red.
        return value == other ? QColor(Qt::black) : QColor(160, 0, 0);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
        return value == other ? QVariant()
                              : QStringLiteral("This map %1, the other %2 (%3%4)")
                                    .arg(value)
                                    .arg(other)
                                    .arg(value > other ? QStringLiteral("+") : QString())
                                    .arg(value - other);
    default:
        return {};
    }
}

QVariant MapGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const QStringList &sites = orientation == Qt::Vertical ? m_rowSites : m_columnSites;
    // Labels are used only when exactly 16 are set; otherwise sections are numbered from 1.
    return sites.size() == side ? QVariant(sites.at(section)) : QVariant(section + 1);
}

Qt::ItemFlags MapGridModel::flags(const QModelIndex &index) const
{
    // Every cell can be edited, whatever its value.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool MapGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // Returning false leaves the cell as it was; the grid shows a new value only once the document
    // is changed and cellsChanged names the cell.
    emit valueTyped(index.row() * side + index.column(), value.toString());
    return false; // the workshop changes the document and says which cells changed
}

MapGridView::MapGridView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("MapGrid"));
    setItemDelegate(new TypingDelegate(this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setMinimumSectionSize(24);
    verticalHeader()->setMinimumSectionSize(18);
    // At least 32 by 24 pixels per cell plus room for the headers: 552 by 414 pixels.
    setMinimumSize(16 * 32 + 40, 16 * 24 + 30);
}

std::optional<MapOperations::Selection> MapGridView::selection() const
{
    const QItemSelection selected =
        selectionModel() ? selectionModel()->selection() : QItemSelection();
    if (selected.isEmpty())
        return std::nullopt;
    // One rectangle (the grid selects contiguously): around every range there is.
    MapOperations::Selection s{side, side, -1, -1};
    for (const QItemSelectionRange &range : selected) {
        s.top = qMin(s.top, range.top());
        s.left = qMin(s.left, range.left());
        s.bottom = qMax(s.bottom, range.bottom());
        s.right = qMax(s.right, range.right());
    }
    return s;
}

void MapGridView::keepSelection(int block)
{
    const QModelIndex current = currentIndex();
    // -1 marks no current cell, which restoreSelection turns back into an invalid index.
    m_kept[block] = {selection(), current.isValid() ? current.row() : -1,
                     current.isValid() ? current.column() : -1};
}

void MapGridView::restoreSelection(int block)
{
    if (!selectionModel() || !model())
        return;
    const Kept kept = m_kept.value(block);
    const QModelIndex current =
        kept.currentRow >= 0 ? model()->index(kept.currentRow, kept.currentColumn) : QModelIndex();
    // NoUpdate moves the current cell without touching the selection, which the next steps set on
    // their own.
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    if (!kept.selection) {
        selectionModel()->clearSelection();
        return;
    }
    const MapOperations::Selection &s = *kept.selection;
    selectionModel()->select(
        QItemSelection(model()->index(s.top, s.left), model()->index(s.bottom, s.right)),
        QItemSelectionModel::ClearAndSelect);
}

void MapGridView::forgetSelections()
{
    m_kept.clear();
    if (selectionModel())
        selectionModel()->clear();
}

QWidget *MapGridView::openEditor() const
{
    // An editor exists only in EditingState; otherwise there is nothing typed to read.
    return state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
}

std::optional<MapGridView::Typing> MapGridView::typing() const
{
    QWidget *editor = openEditor();
    if (!editor)
        return std::nullopt;
    // The editor's user property holds what it shows (the text of a QLineEdit), so a value typed
    // but not committed can be read, with its cell as row * 16 + column.
    const QMetaProperty text = editor->metaObject()->userProperty();
    return Typing{currentIndex().row() * side + currentIndex().column(),
                  text.read(editor).toString()};
}

void MapGridView::closeTyping()
{
    // closeEditor does not commit the editor's data, so typed text is dropped; to keep it, read it
    // through typing() first.
    if (QWidget *editor = openEditor())
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void MapGridView::keyPressEvent(QKeyEvent *event)
{
    // Outside editing, + and - emit a step instead of opening an editor, as AnyKeyPressed would
    // otherwise do; inside an editor they reach the text, so a minus can still be typed.
    if (state() != QAbstractItemView::EditingState &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        emit stepRequested(event->key() == Qt::Key_Plus ? 1 : -1);
        return;
    }
    QTableView::keyPressEvent(event);
}

void MapGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The numbers as large as the cells allow, readable on every colour.
    QFont f = font();
    // E.g. a 480 x 352 viewport gives cells of min(30, 22) = 22 pixels and text of 22 / 3 = 7,
    // raised to 9; a 640 x 640 one gives 40 and 13.
    const int cell = qMin(viewport()->width() / side, viewport()->height() / side);
    f.setPixelSize(qBound(9, cell / 3, 16));
    // The font is set only when its size differs, so a resize that keeps the size causes no font
    // change.
    if (f != font())
        setFont(f);
}
