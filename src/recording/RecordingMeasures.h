#pragma once

#include "RecordingOverlay.h"

#include <QDateTime>
#include <QStringList>

// What the log viewer says about a recording at its cursors and the mouse, as texts: the time
// of a record since the start and as the time of day, the stretch between two cursors, each
// channel's value at the cursors, their difference, the minimum, maximum and mean between them
// (over the visible records without a second cursor), and the overlay's values beside them.
namespace RecordingMeasures {

// "1:02:03.456" (to the ms when `millis`).
QString sinceStart(double ms, bool millis = true);
// The time of day `ms` after `start`, as it was where it was recorded: "10:23:45.678";
// empty when the start is not known.
QString clockAt(const QDateTime &start, double ms, bool millis = true);
// "0:01:02.345 (10:23:45.678), record 18236"; "record 12" when the log counts its records.
QString where(const RecordingData &data, qsizetype record);
// From record a to record b: "3.412 s, 1,004 records".
QString between(const RecordingData &data, qsizetype a, qsizetype b);
// "drive.csv: 20000 records, 0:01:08, started 2026-05-01 10:00:00", with the lines left out
// and why, and whether the log says its timing.
QString summary(const RecordingData &data);
// Records [from, to]: "0:01:02 to 0:01:30 (records 18236 to 26471, 8236 records)".
QString range(const RecordingData &data, qsizetype from, qsizetype to);
// A value as the viewer shows it (to three decimals at most); empty for none (NaN).
QString valueText(double value);

// The table's columns.
enum Column {
    Name,
    Unit,
    AtCursor,
    Min, // Min, Max and Mean between the cursors, else over the visible records
    Max,
    Mean,
    AtSecond,
    Difference, // at the second cursor less at the cursor
    OverlayAtCursor,
    OverlayDifference,
    ColumnCount
};
QStringList headers(bool secondCursor);
// One channel's row. `cursor` and `second` are records (-1: none); [from, to) the visible ones.
QStringList row(const RecordingData &data, const RecordingOverlay &overlay, int channel,
                qsizetype cursor, qsizetype second, qsizetype from, qsizetype to);
// The read-out at the mouse: one line per channel of `channels` at `record` (the overlay's
// value beside it where there is one), "RPM: 3520 rpm (overlay 3400)".
QStringList readout(const RecordingData &data, const RecordingOverlay &overlay,
                    const std::vector<int> &channels, qsizetype record);

} // namespace RecordingMeasures
