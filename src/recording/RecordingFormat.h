#pragma once

#include <QString>
#include <QStringList>

struct LiveValues;

// The text of a session recording: a CSV file (RFC 4180, UTF-8, CR LF rows) whose columns are
// the time in ms since the recording started, the logger's CSV export columns (values with
// their units in the column names), the running cell, and what names the fuel map's sites
// (the ECU type, the configuration byte with the MAP sensor type and the RPM range, the load
// scale). One row a screen. Recordings made before the last three columns lack them.
namespace RecordingFormat {

// The time, the logger's CSV columns, the running cell, and the setup (Channels::Column).
QStringList columns();
QString headerRow();
// The load scale's word when the terminal shows the extended (55 psi) load labels.
inline constexpr char16_t extendedLoadScale[] = u"55psi";
// One row without its line end: the time, every channel of the live values in the channel
// table's order (as the data log's CSV export writes a record's), the running cell, the site
// labels' sources.
QString row(qint64 ms, const LiveValues &values, bool extendedScale = false);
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
