/*
 * Builds the text of a session recording: the header's columns, one CSV row per screen from the
 * live values, the time cell, the start column's name and its reading back, the start taken from a
 * file's name, and a JSON line of the same screen. row and jsonLine both take their channel cells
 * from Channels::rowOf(values) through LogFormat, and row adds the running cell and setup in the
 * order columns() names them. A start's date-time is pinned to a fixed offset from UTC both when
 * it is written and when it is read, so its time of day stays as it was recorded.
 */
#include "RecordingFormat.h"

#include "common/NumberFormat.h"
#include "live/Channels.h"
#include "live/LiveValues.h"
#include "logging/LogFormat.h"

#include <QRegularExpression>

#include <cmath>

namespace RecordingFormat {

QStringList columns()
{
    namespace Column = Channels::Column;
    // The time column first, then the logger's CSV columns, then the running cell's two columns
    // and the three setup columns.
    return QStringList{QLatin1String(Column::timeMs)} + LogFormat::csvColumns() +
           QStringList{QLatin1String(Column::rpmSite), QLatin1String(Column::loadSite),
                       QLatin1String(Column::ecuType), QLatin1String(Column::configByte),
                       QLatin1String(Column::loadScale)};
}

QString headerRow()
{
    return columns().join(u',');
}

QString row(double ms, const LiveValues &values, bool extendedScale)
{
    QString line;
    line.reserve(128);
    line += timeText(ms) + u',';
    LogFormat::appendCsvCells(line, Channels::rowOf(values));
    // The running cell is the page and reference point, and the ECU type is quoted as a CSV cell.
    // The trailing comma always opens the load scale's cell, which stays empty unless
    // extendedScale, so every row has as many cells as the header.
    line += u',' + QString::number(values.runningPage) + u',' +
            QString::number(values.runningRefPoint) + u',' + LogFormat::csvQuoted(values.ecuType) +
            u',' + QString::number(values.configByte) + u',';
    if (extendedScale)
        line += QStringView(extendedLoadScale);
    return line;
}

QString timeText(double ms)
{
    // Rounds to the microsecond and prints three decimals, then strips trailing zeros and a bare
    // point: 1234.5004 gives "1234.500", then "1234.5"; 1234.0 gives "1234".
    QString text = QString::number(std::round(ms * 1000) / 1000, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative time such as -0.0004 prints as "-0.000" and strips to "-0", which is written
    // as "0".
    return text == u"-0" ? QStringLiteral("0") : text;
}

QString startColumn(const QDateTime &start)
{
    // With its offset from UTC, so the time of day reads as it was where it was recorded.
    return QLatin1String(startPrefix) +
           start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QDateTime startOf(QStringView column)
{
    if (!column.startsWith(QLatin1String(startPrefix)))
        return {};
    // sizeof startPrefix counts its terminating null, hence the minus one to skip just the prefix.
    const QDateTime start = QDateTime::fromString(
        column.mid(qsizetype(sizeof startPrefix) - 1).toString(), Qt::ISODateWithMs);
    return start.isValid() ? start.toOffsetFromUtc(start.offsetFromUtc()) : QDateTime();
}

QDateTime startOfFileName(const QString &fileName)
{
    // A date and time to the second, an optional "_n" suffix and ".csv", with nothing before or
    // after; the pattern is compiled once.
    static const QRegularExpression named(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(_\\d+)?\\.csv$"));
    const QRegularExpressionMatch match = named.match(fileName);
    if (!match.hasMatch())
        return {};
    // The format has no zone, so the captured text is read as local time and then fixed to that
    // moment's local offset.
    const QDateTime local =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    return local.isValid() ? local.toOffsetFromUtc(local.offsetFromUtc()) : QDateTime();
}

namespace {

// A JSON string: the text in quotes, with quotes, backslashes and control characters escaped.
void appendJsonString(QByteArray &out, QStringView text)
{
    out += '"';
    qsizetype plain = 0; // where the run of characters that need no escape began
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Characters that need no escape only extend the plain run; at one that does, the run
        // before it is written as UTF-8 and a new run starts after it.
        if (u != u'"' && u != u'\\' && u >= 0x20)
            continue;
        out += text.mid(plain, i - plain).toUtf8();
        plain = i + 1;
        if (u < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[u >> 4];
            out += "0123456789abcdef"[u & 15];
        } else {
            out += '\\';
            out += char(u);
        }
    }
    // The run after the last escaped character, or the whole text when none needed escaping.
    out += text.mid(plain).toUtf8();
    out += '"';
}

} // namespace

QByteArray jsonLine(qint64 ms, const LiveValues &values)
{
    QByteArray line = "{\"" + QByteArray(Channels::Column::timeMs) + "\":" + QByteArray::number(ms);
    QString number;
    LogFormat::forEachCell(Channels::rowOf(values), [&](const LogFormat::Cell &cell) {
        line += ",\"" + QByteArray(cell.column) + "\":";
        // Words become JSON strings, NaN becomes null since JSON has no NaN, and other values are
        // written in their shortest text through one reused buffer.
        if (cell.isWord) {
            appendJsonString(line, cell.word);
        } else if (std::isnan(cell.value)) {
            line += "null";
        } else {
            number.clear();
            appendShortestText(number, cell.value);
            line += number.toLatin1();
        }
    });
    line += ",\"" + QByteArray(Channels::Column::rpmSite) +
            "\":" + QByteArray::number(values.runningPage) + ",\"" +
            QByteArray(Channels::Column::loadSite) +
            "\":" + QByteArray::number(values.runningRefPoint) + '}';
    return line;
}

ColumnLabel labelOf(const QString &column)
{
    // A known column shows its channel's name and unit; any other keeps its column name and has no
    // unit.
    if (const Channels::Channel *channel = Channels::ofColumn(column))
        return {QLatin1String(channel->name), QString::fromUtf16(channel->unit)};
    return {column, QString()};
}

} // namespace RecordingFormat
