#pragma once

#include "live/Channels.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

struct LiveValues;

// The data log's record both ways: the thirteen fields written from the live values (the
// channels in their table's order, then status and errors), the record line that holds them,
// the record read back from a text, its cells in the CSV columns, and the fields made again
// from those cells (as a recording gives them back to the gauges' playback).
namespace LogFormat {

inline constexpr int fieldCount = 13;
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

// "# n", a tab, the thirteen fields each ended by a tab, an apostrophe, CR LF.
QString recordLine(int number, const QStringList &fields);
// The thirteen fields as the logger writes them, and as the quick data log does.
QStringList loggerFields(const LiveValues &values);
QStringList quickFields(const LiveValues &values);

// One record read back: its fields (without their tabs, as views into the text read, valid
// while that text is) and where its "#" stands.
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
// The thirteen fields as a record (views into `fields`, valid while it is).
Record recordOf(const QStringList &fields);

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

// The columns of the CSV export after the record number (the channels' columns with the load
// unit after the load, then the status and the errors), and a record's cells in them (texts
// quoted as CSV wants them).
QStringList csvColumns();
QStringList csvCells(const Record &record);
// The same cells as plain values (no quotes): numbers as text, empty where there is none.
QStringList csvValues(const Record &record);
// Whether a column's cells are texts (the load unit, status and errors), not numbers.
bool csvTextColumn(const QString &column);
// The thirteen fields again from plain values in the CSV columns: each value with the unit
// the data log writes after it, "." for an auxiliary injector without a value.
QStringList fieldsOfCsvValues(const QStringList &values);

} // namespace LogFormat
