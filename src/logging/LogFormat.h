#pragma once

#include "LogRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class StripChartModel;

// The data-log text that every log of the terminal shares: headers, the records (LogRecord.h),
// note and statistics blocks. The three writers (logger, quick data log, ECU log) and the texts
// built from logs.
namespace LogFormat {

// The logger and the quick data log stop at this many records.
inline constexpr int recordLimit = 500;
// The logger's record tick and the gauges window's update tick; the blink of their buttons.
inline constexpr int tickMs = 175;
inline constexpr int blinkMs = 300;

// "hh:mm:ss am/pm   dddd, mmmm d, yyyy"
QString dateStamp(const QDateTime &moment);
QString loggerHeader(const QDateTime &moment);
QString quickHeader(const QDateTime &moment);
QString ecuHeader(const QDateTime &moment);
// How far apart a log text's records are, read from its title lines: the logger's tick when
// every run in it is the logger's; nothing when the text has no title, or a quick data log's
// (one record a screen) or an ECU log's (the ECU's own rate) is among them.
std::optional<int> recordSpacingMs(const QString &logText);
// The logger window's column titles line (its Header box).
QString headerBoxTitles();

QString noteBlock(const QString &note);
// The statistics of chart channels 0 to 8 (as the logger feeds them), stamped with `moment`.
QString statisticsBlock(const StripChartModel &chart, const QDateTime &moment);

// CSV (RFC 4180, CR LF rows): a field in quotes with its quotes doubled, on one line (line
// breaks become blanks: every reader of these files takes a row a line).
QString csvQuoted(const QString &text);
// The CSV of the records of a log text: a header row with units, one row a record.
QString csvOf(const QString &logText);

// The ECU's own log (the REF text of an "L" screen) as a data-log text; records shorter than
// 35 characters or without their apostrophe are left out. `halfRate` scales the injector
// times as the last live screen did.
QString convertEcuLog(const QString &ecuLogText, bool halfRate, const QDateTime &moment);

// The tuning-time report of the main window; the time taken runs from the start instant.
QString tuningTimeReport(const QDateTime &start, const QDateTime &now);

} // namespace LogFormat
