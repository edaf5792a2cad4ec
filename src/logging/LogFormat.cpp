/*
 * Produces the text of the data logs: three headers, the notes and statistics blocks, a CSV export
 * of a log read back, the conversion of an ECU's raw log into logger records, and the tuning time
 * report. Each header is a title line with a date stamp followed by a tab-joined column row. Lines
 * end with TextCodec::lineBreak and fields are separated by tabs. recordSpacingMs decides from a
 * log's title whether its records came at the live tick.
 */
#include "LogFormat.h"

#include "common/DateFormat.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "live/Conversions.h"
#include "live/StripChartModel.h"
#include "LogChannels.h"

namespace LogFormat {

namespace {

const QString tab = QStringLiteral("\t");

// These are the logger's fourteen column titles; the spacing inside the strings is written into
// the header as it stands.
const QStringList loggerColumns = {" LOG",   "RPM",   "LOAD",    "T.P.S.",  "Timing",
                                   "Output", "Water", " Air",    "Battery", "AFR",
                                   "Aux 1",  "Aux 2", " Status", "Errors"};

const QString loggerTitle = QStringLiteral("Quorvanta DATA Logger");
const QString quickTitle = QStringLiteral("Quorvanta Quick DataLog");
const QString ecuTitle = QStringLiteral("Quorvanta E.C.U. DataLog");

QString header(const QString &title, const QStringList &columns, const QDateTime &moment)
{
    // A header is an empty line, then tab, title, tab and date stamp, then a blank line and the
    // column row.
    return TextCodec::lineBreak + tab + title + tab + dateStamp(moment) + TextCodec::lineBreak +
           TextCodec::lineBreak + columns.join(tab) + TextCodec::lineBreak;
}

} // namespace

QString dateStamp(const QDateTime &moment)
{
    return formatDate(moment, u"hh:mm:ss am/pm   dddd, mmmm d, yyyy");
}

QString loggerHeader(const QDateTime &moment)
{
    return header(loggerTitle, loggerColumns, moment);
}

QString quickHeader(const QDateTime &moment)
{
    // The quick log keeps the first eleven columns, through Aux 1, and drops Aux 2, Status and
    // Errors.
    return header(quickTitle, loggerColumns.mid(0, 11), moment);
}

QString ecuHeader(const QDateTime &moment)
{
    return header(ecuTitle, loggerColumns, moment);
}

std::optional<int> recordSpacingMs(const QString &logText)
{
    // A title stands between a tab and the tab before the date stamp.
    const auto titled = [&logText](const QString &title) {
        // Tabs on both sides stop a title from matching only part of a line.
        return logText.contains(tab + title + tab);
    };
    // Only a log with the logger's title, and neither of the other two, has a known spacing; quick
    // and ECU logs give none.
    if (titled(loggerTitle) && !titled(quickTitle) && !titled(ecuTitle))
        return tickMs;
    return std::nullopt;
}

QString headerBoxTitles()
{
    // These are the header box's titles, padded differently from loggerColumns.
    return QStringList{" LOG",  " RPM",    " LOAD", "T.P.S.", "Timing", "Output",  " Water",
                       "  Air", "Battery", " AFR",  "Aux 1",  "Aux 2",  " Status", "Errors"}
        .join(tab);
}

QString noteBlock(const QString &note)
{
    return QStringLiteral("NOTES: ") + note + TextCodec::lineBreak + TextCodec::lineBreak;
}

QString statisticsBlock(const StripChartModel &chart, const QDateTime &moment)
{
    QString block =
        QStringLiteral("DataLOG STATISTICS - ") + tab + dateStamp(moment) + TextCodec::lineBreak;
    // Each channel gets one line from the chart's maximum, minimum and average in chart units, and
    // statisticsLine scales them back.
    for (int c = 0; c < LogChannels::count; ++c)
        block +=
            LogChannels::statisticsLine(c, chart.maximum(c), chart.minimum(c), chart.average(c)) +
            TextCodec::lineBreak;
    return block;
}

QString csvQuoted(const QString &text)
{
    QString quoted = text;
    // Embedded quotes are doubled and line breaks become spaces, so each cell stays on one line:
    // a"b is written as "a""b".
    quoted.replace(u'"', QStringLiteral("\"\"")).replace(u'\r', u' ').replace(u'\n', u' ');
    return u'"' + quoted + u'"';
}

QString csvOf(const QString &logText)
{
    QString csv = QStringLiteral("record,") + csvColumns().join(u',') + TextCodec::lineBreak;
    Reader reader(logText);
    int n = 0;
    // Records are numbered from 1 in the first column, in reading order.
    while (const std::optional<Record> record = reader.next()) {
        csv += QString::number(++n) + u',';
        appendCsvCells(csv, rowOf(*record));
        csv += TextCodec::lineBreak;
    }
    return csv;
}

QString convertEcuLog(const QString &ecuLogText, bool halfRate, const QDateTime &moment)
{
    using namespace Conversions;
    QString text = ecuHeader(moment);
    int count = 0;
    // Each record runs from a '#' to the next apostrophe, and a '#' with no apostrophe after it
    // ends the scan.
    for (qsizetype at = ecuLogText.indexOf(u'#'); at >= 0; at = ecuLogText.indexOf(u'#', at + 1)) {
        const qsizetype end = ecuLogText.indexOf(u'\'', at);
        if (end < 0)
            break;
        const QStringView record = QStringView(ecuLogText).mid(at, end - at);
        // Indexes up to 34 are read below, so a shorter record would be read out of range.
        if (record.size() < 35)
            continue; // a damaged record: the others still count
        // This takes 1-based positions, so at1(9, 3) is the three characters at indexes 8 to 10.
        const auto at1 = [&record](int position, int length) {
            return record.mid(position - 1, length);
        };
        // The characters at indexes 32 and 33 are taken as bit flags by their code value; bit 0 of
        // the first picks the "sT" unit for the injector field.
        const int flags1 = record.at(32).unicode();
        const int flags2 = record.at(33).unicode();
        const QString load = at1(9, 3).toString();
        using Channels::fileUnit, Channels::Id;
        // Thirteen fields follow the logger column order after LOG. A load reading below 1 is
        // labelled " Hg" and any other "psi", and the Aux 2 field is always a dot.
        const QStringList fields = {
            thousands(at1(2, 2)),
            load + (numberOfText(load) < 1 ? QStringLiteral(" Hg") : QStringLiteral("psi")),
            u' ' + at1(15, 2).toString() + fileUnit(Id::Tps),
            at1(12, 3).toString() + fileUnit(Id::Timing),
            pulseValue(at1(29, 2), halfRate) +
                ((flags1 & 1) ? QStringLiteral("sT") : fileUnit(Id::Injector)),
            at1(17, 3).toString() + fileUnit(Id::Water),
            at1(20, 3).toString() + fileUnit(Id::Air),
            fixedPoint(at1(27, 2)) + fileUnit(Id::Battery),
            at1(23, 4).toString(),
            pulseValue(at1(31, 2), halfRate) + fileUnit(Id::Aux1),
            QStringLiteral("."),
            logStatusWord(flags1, flags2),
            errorWord(record.at(34).unicode()),
        };
        // Only records that are kept raise the count, so numbering stays consecutive when short
        // records are skipped.
        text += recordLine(++count, fields);
    }
    return text;
}

QString tuningTimeReport(const QDateTime &start, const QDateTime &now)
{
    // A start later than now counts as zero seconds.
    const qint64 seconds = qMax<qint64>(0, start.secsTo(now));
    // Hours are not wrapped at 24, so 90061 seconds reads 25:01:01.
    const QString taken = QStringLiteral("%1:%2:%3")
                              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return TextCodec::lineBreak + QStringLiteral("  Date - ") + tab +
           formatDate(now, u"dddd, mmmm d, yyyy") + TextCodec::lineBreak + TextCodec::lineBreak +
           QStringLiteral("  Time Started  - ") + tab + formatDate(start, u"h:mm:ss AM/PM") +
           TextCodec::lineBreak + QStringLiteral("  Time Finished - ") + tab +
           formatDate(now, u"h:mm:ss AM/PM") + TextCodec::lineBreak + TextCodec::lineBreak +
           QStringLiteral("  Time Taken - ") + tab + taken + TextCodec::lineBreak;
}

} // namespace LogFormat
