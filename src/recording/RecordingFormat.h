#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct LiveValues;

// The text of a session recording: a CSV file (RFC 4180, UTF-8, CR LF rows) whose columns are
// the time in ms since the recording started, the logger's CSV export columns (values with
// their units in the column names), the running cell, and what names the fuel map's sites
// (the ECU type, the configuration byte with the MAP sensor type and the RPM range, the load
// scale). One row a screen. Recordings made before the last three columns lack them.
//
// A recording may end with one more column whose name holds the wall-clock time of its time
// 0 ("start=2026-05-01T10:00:00.000+02:00") and whose cells are empty: a spreadsheet shows it
// above the last column, and a reader that does not know it takes it for a channel without
// values. The data log's CSV (log2csv, the logger's export) counts its rows in a "record"
// column instead of the time.
namespace RecordingFormat {

inline constexpr char recordColumn[] = "record";
inline constexpr char startPrefix[] = "start=";

// The time, the logger's CSV columns, the running cell, and the setup (Channels::Column).
QStringList columns();
QString headerRow();
// The load scale's word when the terminal shows the extended (55 psi) load labels.
inline constexpr char16_t extendedLoadScale[] = u"55psi";
// One row without its line end: the time, every channel of the live values in the channel
// table's order (as the data log's CSV export writes a record's), the running cell, the site
// labels' sources.
QString row(double ms, const LiveValues &values, bool extendedScale = false);
// A time in ms as a cell: to the microsecond, without trailing zeros ("1234.5", "1234").
QString timeText(double ms);

// The start's column name, and the start read back from one (invalid when it is none).
QString startColumn(const QDateTime &start);
QDateTime startOf(QStringView column);
// The start the terminal named a recording's file by ("2026-05-01_10-00-00.csv", "..._2.csv"),
// to the second in local time; invalid for any other name.
QDateTime startOfFileName(const QString &fileName);
// The command line's JSON line of a screen (without its line end): the time, the same
// columns as the row with numbers (null where there is none) and words, and the running cell.
QByteArray jsonLine(qint64 ms, const LiveValues &values);

// How the numeric columns show in a viewer: the channel's name and unit ("water_c" -> "Water",
// "°C"). Unknown columns keep their name.
struct ColumnLabel
{
    QString name;
    QString unit;
};
ColumnLabel labelOf(const QString &column);

} // namespace RecordingFormat
