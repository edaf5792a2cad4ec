/*
 * Builds the data log's record lines from live values and reads them back out of any text. Reader
 * finds each record, rowOf turns it into channel values, and forEachCell lays those values out as
 * CSV cells. fieldsOfCsvValues turns those cells back into the thirteen fields. The load's unit
 * travels two ways: the record holds it as text after the number, and the CSV holds it as a word
 * in its own column. LoadUnit maps each form to the other.
 */
#include "LogRecord.h"

#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "live/LiveValues.h"
#include "LogChannels.h"
#include "LogFormat.h"

#include <cmath>

namespace LogFormat {

namespace {

// The load's unit as the record writes it after the value, and as its CSV cell names it
// (Channels::loadUnitWord reads it back).
struct LoadUnit
{
    // The text written after the load's value in a record.
    const char16_t *field;
    // The word the CSV's load-unit cell holds for that unit.
    const char16_t *word;
};
// Boost uses the same text both ways; vacuum's record text starts with a blank.
constexpr LoadUnit boost{u"psi", u"psi"};
constexpr LoadUnit vacuum{u" Hg", u"inHg"};

} // namespace

// fields.value(k) gives an empty string past the list's end, so a short list still yields thirteen
// tab-ended fields; entries after the thirteenth are ignored. Number 3 gives "# 3", a tab, the
// fields, then the apostrophe and CR LF.
QString recordLine(int number, const QStringList &fields)
{
    const QChar tab = u'\t';
    QString line = QStringLiteral("# ") + QString::number(number) + tab;
    for (int k = 0; k < fieldCount; ++k)
        line += fields.value(k) + tab;
    return line + u'\'' + TextCodec::lineBreak;
}

QStringList loggerFields(const LiveValues &v)
{
    using Channels::fileUnit, Channels::Id;
    // Aux1 and Aux2 are written as "." here. TPS gets a leading blank. RPM, load, injector and AFR
    // are written as their texts stand, with no unit added.
    return {v.rpmText,
            v.loadText,
            u' ' + v.tpsText + fileUnit(Id::Tps),
            v.timingText + fileUnit(Id::Timing),
            v.injText,
            v.waterText + fileUnit(Id::Water),
            v.airText + fileUnit(Id::Air),
            v.batteryText + fileUnit(Id::Battery),
            v.afrText,
            QStringLiteral("."),
            QStringLiteral("."),
            v.statusText,
            v.errorText};
}

QStringList quickFields(const LiveValues &v)
{
    QStringList fields = loggerFields(v);
    // Field is 1-based and the list 0-based, hence the minus one; the AFR is reformatted through
    // the "00.0" mask.
    fields[Afr - 1] = formatMask(numberOfText(v.afrText), u"00.0");
    fields[Aux1 - 1] = v.auxInjText + Channels::fileUnit(Channels::Id::Aux1);
    return fields;
}

double Record::number(int k) const
{
    return numberOfText(field(k));
}

Record recordOf(const QStringList &fields)
{
    Record record;
    // Missing fields stay empty views; fields past the thirteenth are dropped.
    for (int k = 0; k < fieldCount && k < fields.size(); ++k)
        record.fields[k] = fields.at(k);
    return record;
}

std::optional<Record> Reader::next()
{
    // Each pass tries one "#". It returns when the "#" opens a complete record, and otherwise
    // moves on to the next "#".
    for (;;) {
        const qsizetype hash = m_text.indexOf(u'#', m_position);
        if (hash < 0) {
            m_position = m_text.size();
            return std::nullopt;
        }
        const qsizetype end = m_text.indexOf(u'\'', hash);
        if (end < 0) {
            m_position = m_text.size(); // no record can close any more
            return std::nullopt;
        }
        // The next search starts just after this "#", not after its apostrophe, so a later "#"
        // before that apostrophe is tried as a record of its own.
        m_position = hash + 1;
        Record record;
        record.position = hash;
        int found = 0;
        qsizetype tabAt = m_text.indexOf(u'\t', hash);
        // Field 1 starts after the first tab following the "#" (the one after the number). Each
        // field ends at the next tab, and a tab at or past the apostrophe ends the scan. Thirteen
        // fields therefore need fourteen tabs before the apostrophe.
        while (found < fieldCount && tabAt >= 0 && tabAt < end) {
            const qsizetype nextTab = m_text.indexOf(u'\t', tabAt + 1);
            if (nextTab < 0 || nextTab > end)
                break;
            record.fields[found++] = QStringView(m_text).mid(tabAt + 1, nextTab - tabAt - 1);
            tabAt = nextTab;
        }
        if (found == fieldCount)
            return record;
        // Fewer than fourteen tabs before the apostrophe: not a record; look further on.
    }
}

Channels::Row rowOf(const Record &record)
{
    Channels::Row row;
    for (const Channels::Channel &channel : Channels::all())
        row.values[size_t(channel.id)] = valueOfText(record.field(fieldOf(channel.id)));
    // The load's field carries its unit text after the number; the unit word is read from there.
    row.loadUnit = Channels::loadUnitWord(record.field(Load));
    row.status = record.field(Status).trimmed();
    row.errors = record.field(Errors).trimmed();
    return row;
}

QStringList csvColumns()
{
    QStringList columns;
    // An empty row is enough here, since only the column names are collected.
    forEachCell(Channels::Row{},
                [&columns](const Cell &cell) { columns << QLatin1String(cell.column); });
    return columns;
}

bool csvTextColumn(const QString &column)
{
    bool text = false;
    forEachCell(Channels::Row{}, [&](const Cell &cell) {
        // Every cell is visited; the result stays true once a word column of that name is met.
        text = text || (cell.isWord && column == QLatin1String(cell.column));
    });
    return text;
}

void appendCsvCells(QString &line, const Channels::Row &row)
{
    // A comma goes before every cell except the first, so the line gets no leading or trailing
    // comma from here.
    bool first = true;
    forEachCell(row, [&](const Cell &cell) {
        if (!first)
            line += u',';
        first = false;
        if (!cell.isWord)
            appendShortestText(line, cell.value);
        else if (cell.quoted)
            line += csvQuoted(cell.word.toString());
        else
            line += cell.word;
    });
}

QStringList csvValues(const Channels::Row &row)
{
    QStringList values;
    forEachCell(row, [&values](const Cell &cell) {
        if (cell.isWord)
            values << cell.word.toString();
        else
            values << (std::isnan(cell.value) ? QString() : shortestText(cell.value));
    });
    return values;
}

QStringList fieldsOfCsvValues(const QStringList &values)
{
    using Channels::fileUnit, Channels::Id;
    // Built once on first call; the column order is fixed, so it never goes stale.
    static const QStringList columns = csvColumns();
    // An unknown column gives indexOf -1, and value(-1) is an empty string.
    const auto value = [&values](const char *column) {
        return values.value(columns.indexOf(QLatin1String(column)));
    };
    const auto channel = [&value](Id id) { return value(Channels::of(id).column); };
    const QString unit = value(Channels::Column::loadUnit);
    const QString aux = channel(Id::Aux1);
    // Same order and units as loggerFields. Only a unit word matching boost or vacuum puts a unit
    // back after the load; any other word leaves the load bare. For example, "inHg" turns a load
    // of "12.3" into "12.3 Hg".
    return {channel(Id::Rpm),
            channel(Id::Load) + (unit == QStringView(boost.word) ? QString::fromUtf16(boost.field)
                                 : unit == QStringView(vacuum.word)
                                     ? QString::fromUtf16(vacuum.field)
                                     : QString()),
            u' ' + channel(Id::Tps) + fileUnit(Id::Tps),
            channel(Id::Timing) + fileUnit(Id::Timing),
            channel(Id::Injector) + fileUnit(Id::Injector),
            channel(Id::Water) + fileUnit(Id::Water),
            channel(Id::Air) + fileUnit(Id::Air),
            channel(Id::Battery) + fileUnit(Id::Battery),
            channel(Id::Afr),
            aux.isEmpty() ? QStringLiteral(".") : aux + fileUnit(Id::Aux1),
            QStringLiteral("."),
            value(Channels::Column::status),
            value(Channels::Column::errors)};
}

} // namespace LogFormat
