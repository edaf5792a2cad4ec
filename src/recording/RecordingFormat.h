#pragma once

#include <QString>
#include <QStringList>

struct LiveValues;

// The text of a session recording: a CSV file (RFC 4180, UTF-8, CR LF rows) whose columns are
// the time in ms since the recording started, the logger's CSV export columns (values with
// their units in the column names), and the running cell. One row a screen.
namespace RecordingFormat {

// "time_ms", the logger's CSV columns, "rpm_site", "load_site".
QStringList columns();
QString headerRow();
// One row without its line end: the time, the decoded values as the logger's CSV export
// writes them, the running cell.
QString row(qint64 ms, const LiveValues &values);

// How the numeric columns show in a viewer: a name and a unit ("water_c" -> "Water", "°C").
// The load's unit comes from the rows' "load_unit"; unknown columns keep their name.
struct ColumnLabel
{
    QString name;
    QString unit;
};
ColumnLabel labelOf(const QString &column);

} // namespace RecordingFormat
