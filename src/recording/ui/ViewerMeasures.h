#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;
class RecordingChart;

// What the log viewer measures under its chart: a line on the cursors (where each stands,
// since the start and as the time of day, and the stretch between them) and on the overlay's
// alignment (ViewerCursors), and a table (ViewerStatistics) with each shown channel's value at
// the cursor, its minimum, maximum and mean between the cursors or over the visible records,
// its value at the second cursor and the difference, and the overlay's values beside them.
class ViewerMeasures : public QWidget
{
    Q_OBJECT
public:
    explicit ViewerMeasures(QWidget *parent = nullptr);
    // Everything again from the chart as it stands.
    void refresh(const RecordingChart &chart);
    QTableWidget *table() const { return m_table; }
    QString cursorsText() const;

private:
    QLabel *m_cursors;
    QTableWidget *m_table;
};
