/*
 * Shows what the chart measures in a label (ViewerCursors) and a table (ViewerStatistics). Both
 * are rebuilt in full by refresh, which reads the chart's view, cursors, shown channels and
 * overlay. The records in the visible time bound the statistics when the cursors do not. Columns
 * that would have no value are hidden: the second cursor's value, the difference, and the
 * overlay's. Table items are reused from call to call, so refresh may be called on every change of
 * the chart.
 */
#include "ViewerMeasures.h"

#include "recording/RecordingMeasures.h"
#include "RecordingChart.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace RecordingMeasures;

// The table starts with no rows and every column; refresh sets the rows and the header labels.
ViewerMeasures::ViewerMeasures(QWidget *parent)
    : QWidget(parent), m_cursors(new QLabel(this)), m_table(new QTableWidget(0, ColumnCount, this))
{
    m_cursors->setObjectName(QStringLiteral("ViewerCursors"));
    m_cursors->setWordWrap(true);
    m_cursors->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_table->setObjectName(QStringLiteral("ViewerStatistics"));
    m_table->setHorizontalHeaderLabels(headers(false));
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setMaximumHeight(170);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cursors);
    layout->addWidget(m_table);
}

QString ViewerMeasures::cursorsText() const
{
    return m_cursors->text();
}

void ViewerMeasures::refresh(const RecordingChart &chart)
{
    const RecordingData *data = chart.data();
    if (!data) {
        m_table->setRowCount(0);
        m_cursors->clear();
        return;
    }
    // The visible records form the half-open range [from, to), from the first record at or after
    // the view's start to one past the last at or before its end.
    const qsizetype from = data->firstAtOrAfter(chart.fromMs());
    const qsizetype to = data->lastAtOrBefore(chart.toMs()) + 1;
    const qsizetype cursor = chart.cursorRecord(), second = chart.secondCursor();
    const RecordingOverlay &overlay = chart.overlay();
    const bool both = cursor >= 0 && second >= 0;
    // The headers depend on whether both cursors are set, so they are set again on every call.
    m_table->setHorizontalHeaderLabels(headers(both));
    m_table->setColumnHidden(AtSecond, second < 0);
    m_table->setColumnHidden(Difference, !both);
    m_table->setColumnHidden(OverlayAtCursor, !overlay.active());
    m_table->setColumnHidden(OverlayDifference, !overlay.active() || !both);
    const std::vector<int> shown = chart.shownChannels();
    m_table->setRowCount(int(shown.size()));
    for (int row = 0; row < int(shown.size()); ++row) {
        const QStringList cells =
            RecordingMeasures::row(*data, overlay, shown[size_t(row)], cursor, second, from, to);
        for (int k = 0; k < cells.size(); ++k) {
            // An item is created only where the table has none yet; later calls just replace its
            // text.
            QTableWidgetItem *item = m_table->item(row, k);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, k, item);
            }
            item->setText(cells[k]);
            if (k == Name)
                item->setForeground(RecordingChart::colour(shown[size_t(row)]));
        }
    }

    QStringList parts;
    if (cursor >= 0)
        parts << QStringLiteral("Cursor: %1.").arg(where(*data, cursor));
    else if (data->size() > 0)
        parts << QStringLiteral("Click to set the cursor; Shift+click sets a second one.");
    if (second >= 0)
        parts << QStringLiteral("2nd cursor: %1.").arg(where(*data, second));
    if (both)
        parts << QStringLiteral("Between them: %1.").arg(between(*data, cursor, second));
    QString text = parts.join(QStringLiteral("   "));
    if (overlay.active()) {
        const QString name = QFileInfo(overlay.data()->path).fileName();
        // The overlay's record at the cursor's time; -1 when there is no cursor or none of the
        // overlay lies there.
        const qsizetype at = cursor >= 0 ? overlay.recordAt(data->timeMs[size_t(cursor)]) : -1;
        text += u'\n' +
                (at >= 0 ? QStringLiteral("Overlay %1: its %2 at the cursor.")
                               .arg(name, where(*overlay.data(), at))
                         : QStringLiteral("Overlay %1: none of it at the cursor.").arg(name)) +
                QStringLiteral(" Ctrl+click its trace to bring that moment to the cursor; "
                               "Alt+Left and Alt+Right move it a record.");
    }
    m_cursors->setText(text);
}
