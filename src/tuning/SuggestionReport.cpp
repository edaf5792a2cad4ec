/*
 * Turns a filled SuggestionReport into text and bytes: gate names and summaries for display,
 * per-cell fields for a table, a CSV of every cell, and the map block with suggestions applied.
 * Cells are stored row by row, so cell(row, column) and the loops here visit rows outer and
 * columns inner.
 */
#include "SuggestionReport.h"

#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "logging/LogFormat.h"

#include <numeric>

QString SuggestionReport::gateName(Gate gate)
{
    switch (gate) {
    case Cold:
        return QStringLiteral("cold engine");
    case FuelCut:
        return QStringLiteral("fuel cut");
    case LeanEnd:
        return QStringLiteral("AFR at the sensor's lean end");
    case AfrOutOfRange:
        return QStringLiteral("AFR out of range");
    case NotSteady:
        return QStringLiteral("not steady");
    // gateCount only sizes the arrays and names no gate, so it falls through to the empty string.
    case gateCount:
        break;
    }
    return {};
}

int SuggestionReport::Cell::gatedTotal() const
{
    return std::accumulate(gated.begin(), gated.end(), 0);
}

double SuggestionReport::Cell::changePct() const
{
    // Zero when there is no suggestion, or when the old value is zero and no percentage exists; an
    // old value of 100 and a new one of 115 give 15.
    return newValue && oldValue ? 100.0 * (*newValue - oldValue) / oldValue : 0;
}

int SuggestionReport::suggestions() const
{
    return int(std::count_if(cells.begin(), cells.end(),
                             [](const Cell &c) { return c.newValue.has_value(); }));
}

QByteArray SuggestionReport::suggestedBlock(const QByteArray &block) const
{
    // Works on a copy; the block must hold at least one byte per cell, since cell i writes byte i.
    QByteArray values = block;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].newValue)
            values[qsizetype(i)] = char(*cells[i].newValue);
    return values;
}

QString SuggestionReport::gateSummary() const
{
    QStringList parts;
    for (int g = 0; g < gateCount; ++g)
        parts << QStringLiteral("%1 %2").arg(gated[size_t(g)]).arg(gateName(Gate(g)));
    // The samples that no cell holds: within the first delay, outside the map, after a pause.
    if (withoutCell > 0)
        parts << QStringLiteral("%1 in no cell (outside the map, within the first delay or "
                                "after a pause)")
                     .arg(withoutCell);
    return parts.join(QStringLiteral(", "));
}

QString SuggestionReport::targetSummary() const
{
    bool sameRows = true;
    // Targets are compared exactly; one row that differs from row 0 in any column drops the
    // per-site list.
    for (int row = 1; row < sites && sameRows; ++row)
        for (int column = 0; column < sites && sameRows; ++column)
            sameRows = cell(row, column).target == cell(0, column).target;
    if (!sameRows)
        return QStringLiteral("Target AFR: %1.").arg(targetNote);
    QStringList parts;
    for (int column = 0; column < sites; ++column)
        parts << QStringLiteral("%1: %2").arg(loadLabels.value(column).trimmed(),
                                              shortestText(cell(0, column).target));
    return QStringLiteral("Target AFR (%1) by load site: %2.")
        .arg(targetNote, parts.join(QStringLiteral(", ")));
}

namespace {

QString siteText(const QStringList &labels, int site)
{
    const QString number = QString::number(site + 1);
    const QString label = labels.value(site).trimmed();
    // A label equal to its own number adds nothing: site 8 labelled 4500 reads "4500 (9)", and
    // unlabelled it reads "9".
    return label.isEmpty() || label == number ? number
                                              : QStringLiteral("%1 (%2)").arg(label, number);
}

} // namespace

QString SuggestionReport::rpmSite(int row) const
{
    return siteText(rpmLabels, row);
}

QString SuggestionReport::loadSite(int column) const
{
    return siteText(loadLabels, column);
}

QString SuggestionReport::csvHeader()
{
    return QStringLiteral("row,column,samples,seconds,median_afr,target,old,new,reason");
}

QStringList SuggestionReport::fields(int row, int column) const
{
    const Cell &c = cell(row, column);
    // The order matches csvHeader(). The median and new value stay empty where there are no
    // samples or no suggestion, so a blank is not read as zero.
    return {
        QString::number(row + 1),
        QString::number(column + 1),
        QString::number(c.samples),
        QString::number(c.seconds, 'f', 2),
        c.samples ? QString::number(c.medianAfr, 'f', 2) : QString(),
        shortestText(c.target),
        QString::number(c.oldValue),
        c.newValue ? QString::number(*c.newValue) : QString(),
        c.reason,
    };
}

QString SuggestionReport::csv() const
{
    QString text = csvHeader() + TextCodec::lineBreak;
    for (int row = 0; row < sites; ++row)
        for (int column = 0; column < sites; ++column) {
            QStringList cells = fields(row, column);
            // Only the reason is free text that may hold commas or quotes; the other fields are
            // numbers and go out unquoted.
            cells.last() = LogFormat::csvQuoted(cells.last());
            text += cells.join(u',') + TextCodec::lineBreak;
        }
    return text;
}
