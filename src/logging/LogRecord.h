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
    NoField = 0, // a channel the data log does not hold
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
// The field of the record that holds each channel, in the channel table's order (a channel
// added without a field of its own gets NoField: the data log keeps its thirteen).
inline constexpr std::array<Field, Channels::count> channelFields = {
    Rpm, Load, Tps, Timing, Output, Water, Air, Battery, Afr, Aux1};
constexpr Field fieldOf(Channels::Id channel)
{
    return channelFields[size_t(channel)];
}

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

// The channels' row of a record: each channel's field as a value (none where the field has no
// digit), the load unit's word from the load's field, the status and error words.
Channels::Row rowOf(const Record &record);

// The channels' CSV columns, in their one order: the channel table's columns with the load
// unit after the load, then the status and the errors. Every file and line that holds
// channels (the data log's export, the session recordings, the command line's CSV and JSON
// lines) goes through forEachCell, so none can hold them in another order.
struct Cell
{
    const char *column;
    double value;     // a number column's value (NaN: none)
    QStringView word; // a word column's text
    bool isWord;
    bool quoted; // a free text, quoted in CSV
};
template <typename Visit> void forEachCell(const Channels::Row &row, Visit &&visit)
{
    for (const Channels::Channel &channel : Channels::all()) {
        visit(Cell{channel.column, row.values[size_t(channel.id)], {}, false, false});
        if (channel.id == Channels::Id::Load)
            visit(Cell{Channels::Column::loadUnit, 0, row.loadUnit, true, false});
    }
    visit(Cell{Channels::Column::status, 0, row.status, true, true});
    visit(Cell{Channels::Column::errors, 0, row.errors, true, true});
}

// The columns of the CSV export after the record number.
QStringList csvColumns();
// A row's cells appended to a CSV line, with commas between them: values in their shortest
// text (nothing where there is none), words as they are, free texts quoted.
void appendCsvCells(QString &line, const Channels::Row &row);
// The same cells as plain values (no quotes): numbers as text, empty where there is none.
QStringList csvValues(const Channels::Row &row);
inline QStringList csvValues(const Record &record)
{
    return csvValues(rowOf(record));
}
// Whether a column's cells are texts (the load unit, status and errors), not numbers.
bool csvTextColumn(const QString &column);
// The thirteen fields again from plain values in the CSV columns: each value with the unit
// the data log writes after it, "." for an auxiliary injector without a value.
QStringList fieldsOfCsvValues(const QStringList &values);

} // namespace LogFormat
