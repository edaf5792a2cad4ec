#pragma once

#include "live/Channels.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct LiveValues;
class StripChartModel;

// The data-log text that every log of the terminal shares: headers, record lines ("# n", a
// tab, thirteen tab-ended fields, an apostrophe, CR LF), note and statistics blocks. The three
// writers (logger, quick data log, ECU log), the reader, and the texts built from logs.
namespace LogFormat {

inline constexpr int fieldCount = 13;
// The logger and the quick data log stop at this many records.
inline constexpr int recordLimit = 500;
// The logger's record tick and the gauges window's update tick; the blink of their buttons.
inline constexpr int tickMs = 175;
inline constexpr int blinkMs = 300;
enum Field {
    Rpm = 1,
    Load,
    Tps,
    Timing,
    Output,
    Water,
    Air,
    Battery,
    Afr,
    Aux1,
    Aux2,
    Status,
    Errors
};
// The record holds the channels in their table's order as its first fields.
constexpr Field fieldOf(Channels::Id channel)
{
    return Field(int(channel) + Rpm);
}
static_assert(fieldOf(Channels::Id::Aux1) == Aux1 && Channels::count == Aux1);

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

QString recordLine(int number, const QStringList &fields);
// The thirteen fields as the logger writes them, and as the quick data log does.
QStringList loggerFields(const LiveValues &values);
QStringList quickFields(const LiveValues &values);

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

// One record read back: its fields (without their tabs, as views into the text read, valid
// while that text is) and where its "#" stands.
struct Record;
// The columns of the CSV export after the record number (the channels' columns with the load
// unit after the load, then the status and the errors), and a record's cells in them (texts
// quoted as CSV wants them).
QStringList csvColumns();
QStringList csvCells(const Record &record);
// The same cells as plain values (no quotes): numbers as text, empty where there is none.
QStringList csvValues(const Record &record);
// Whether a column's cells are texts (the load unit, status and errors), not numbers.
bool csvTextColumn(const QString &column);
// The thirteen fields as a record (views into `fields`, valid while it is).
Record recordOf(const QStringList &fields);

struct Record
{
    qsizetype position = -1;
    std::array<QStringView, fieldCount> fields;
    QStringView field(int k) const
    {
        return k >= 1 && k <= fieldCount ? fields[k - 1] : QStringView();
    }
    double number(int k) const;
    // A status or error word worth a chart marker ("." and nothing are not).
    bool marksStatus() const { return field(Status).size() >= 2; }
    bool marksError() const { return field(Errors).size() >= 2; }
};

// Reads the records of a text one after the other: from a "#" to the next apostrophe, the
// fields between the first fourteen tabs. A record with fewer tabs is skipped; a "#" without
// an apostrophe after it ends the text. Nothing else in the text matters.
class Reader
{
public:
    explicit Reader(const QString &text, qsizetype from = 0) : m_text(text), m_position(from) {}
    std::optional<Record> next();
    qsizetype position() const { return m_position; }

private:
    const QString &m_text;
    qsizetype m_position;
};

} // namespace LogFormat
