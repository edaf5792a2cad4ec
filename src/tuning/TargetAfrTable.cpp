/*
 * Builds, reads and writes the 16 by 16 table of target air/fuel ratios, kept row by row in m_afr.
 * standardAfr turns one load-site label into a ratio, and standard(labels) repeats that ratio down
 * every row of its column. standard() keeps, cell by cell, the lowest ratio over every labelling
 * LoadLabels gives; it is worked out once and cached. text writes comma-separated rows that parse
 * reads back, and parse also takes a lone ratio as a uniform table.
 */
#include "TargetAfrTable.h"

#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "live/LoadLabels.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Ratios at deep vacuum, at 0 psi, at the start of boost and at full boost; standardAfr blends
// linearly between neighbouring pairs.
constexpr double vacuumAfr = 14.7, atmosphereAfr = 13.0, boostAfr = 12.5, fullBoostAfr = 11.5;
// Vacuum this deep (inHg) and deeper is cruise; boost from here on (psi) grows richer.
constexpr double cruiseVacuum = 5, richerFromPsi = 5, fullBoostPsi = 15;

double rounded(double afr)
{
    // Two decimals, so a blended ratio such as 13.0 + 1.7 × 3 / 5 keeps the form 14.02.
    return std::round(afr * 100) / 100;
}

// Every load-site labelling the ECUs have: each family (type "A" and the others), each MAP
// sensor, each scale.
QList<QStringList> everyLabelling()
{
    QList<QStringList> labellings;
    for (const QChar type : {QChar(u'A'), QChar(u'B')})
        for (int sensor = 0; sensor < 4; ++sensor)
            for (const bool extended : {false, true})
                labellings << LoadLabels::labelsFor(type, sensor, false, extended);
    return labellings;
}

} // namespace

double TargetAfrTable::standardAfr(const QString &loadLabel)
{
    const double amount = std::abs(numberOfText(loadLabel));
    // Vacuum: 5 inHg and deeper gives 14.7, and shallower blends up from 13.0 at 0; for example,
    // 2.5 Hg gives 13.0 + 1.7 × 2.5 / 5 = 13.85.
    if (loadLabel.contains(QLatin1String("Hg")))
        return rounded(amount >= cruiseVacuum
                           ? vacuumAfr
                           : atmosphereAfr + (vacuumAfr - atmosphereAfr) * amount / cruiseVacuum);
    if (!loadLabel.contains(QLatin1String("psi")))
        return boostAfr;
    // Richer grows by 0.1 per psi past 5, so 9 psi gives 0.4 and 12.1. Below 5 psi it is negative
    // and the clamp holds 12.5; past 15 psi the clamp holds 11.5.
    const double richer =
        (boostAfr - fullBoostAfr) * (amount - richerFromPsi) / (fullBoostPsi - richerFromPsi);
    return rounded(std::clamp(boostAfr - richer, fullBoostAfr, boostAfr));
}

TargetAfrTable TargetAfrTable::standard(const QStringList &loadLabels)
{
    TargetAfrTable table;
    for (int column = 0; column < sites; ++column) {
        // value() yields an empty label past the list's end, which is neither Hg nor psi, so
        // missing columns get 12.5.
        const double afr = standardAfr(loadLabels.value(column));
        for (int row = 0; row < sites; ++row)
            table.set(row, column, afr);
    }
    return table;
}

TargetAfrTable TargetAfrTable::standard()
{
    // Built on the first call only; starting every cell at the highest allowed ratio lets the
    // first labelling's values through the min.
    static const TargetAfrTable richest = [] {
        TargetAfrTable table = uniform(highest);
        for (const QStringList &labels : everyLabelling()) {
            const TargetAfrTable one = standard(labels);
            for (size_t i = 0; i < table.m_afr.size(); ++i)
                table.m_afr[i] = std::min(table.m_afr[i], one.m_afr[i]);
        }
        return table;
    }();
    return richest;
}

int TargetAfrTable::firstPossibleBoostSite()
{
    static const int first = [] {
        // Starts past the last site. A labelling with an earlier psi label lowers it, and the s <
        // site bound then ends that scan; with no psi label before the last site, the result stays
        // 16.
        int site = sites;
        for (const QStringList &labels : everyLabelling())
            for (int s = 1; s < site; ++s)
                if (labels.value(s - 1).contains(QLatin1String("psi")))
                    site = s;
        return site;
    }();
    return first;
}

TargetAfrTable TargetAfrTable::uniform(double afr)
{
    TargetAfrTable table;
    table.m_afr.fill(afr);
    return table;
}

std::optional<TargetAfrTable> TargetAfrTable::parse(const QString &text, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto ratio = [](const QString &field, double &afr) {
        bool ok = false;
        afr = field.toDouble(&ok);
        // Fails on text that is no number and on ratios outside lowest..highest.
        return ok && afr >= lowest && afr <= highest;
    };
    // A run of separators counts as one, so "14.7, 14.7" is two fields; a line starting with a
    // comma gives an empty first field, which is no ratio.
    static const QRegularExpression separators(QStringLiteral("[,;\\t ]+"));
    static const QRegularExpression lineBreaks(QStringLiteral("\\r?\\n|\\r"));
    QStringList lines;
    // Blank lines are dropped, so the line break text() writes after the last row adds no line.
    for (const QString &line : text.split(lineBreaks))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    // One line holding several fields is not a lone ratio, and it fails below as one line.
    if (lines.size() == 1 && lines.first().split(separators).size() == 1) {
        double afr = 0;
        if (!ratio(lines.first(), afr))
            return fail(QStringLiteral("\"%1\" is not an air/fuel ratio from %2 to %3")
                            .arg(lines.first())
                            .arg(lowest)
                            .arg(highest));
        return uniform(afr);
    }
    if (lines.size() != sites)
        return fail(QStringLiteral("%1 line%2 instead of one ratio or 16 lines of 16 ratios")
                        .arg(lines.size())
                        .arg(lines.size() == 1 ? QString() : QStringLiteral("s")));
    TargetAfrTable table;
    for (int row = 0; row < sites; ++row) {
        const QStringList fields = lines[row].split(separators);
        if (fields.size() != sites)
            return fail(
                QStringLiteral("line %1: %2 ratios instead of 16").arg(row + 1).arg(fields.size()));
        for (int column = 0; column < sites; ++column) {
            double afr = 0;
            if (!ratio(fields[column], afr))
                return fail(QStringLiteral("line %1, ratio %2: \"%3\" is not an air/fuel ratio "
                                           "from %4 to %5")
                                .arg(row + 1)
                                .arg(column + 1)
                                .arg(fields[column])
                                .arg(lowest)
                                .arg(highest));
            table.set(row, column, afr);
        }
    }
    return table;
}

QString TargetAfrTable::text() const
{
    QString text;
    for (int row = 0; row < sites; ++row) {
        QStringList fields;
        for (int column = 0; column < sites; ++column)
            fields << shortestText(at(row, column));
        text += fields.join(u',') + TextCodec::lineBreak;
    }
    return text;
}
