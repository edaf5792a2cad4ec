#include "TargetAfrTable.h"

#include "common/NumberFormat.h"
#include "common/TextCodec.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

TargetAfrTable TargetAfrTable::standard()
{
    TargetAfrTable table;
    constexpr int vacuumSites = sites / 2;
    for (int column = 0; column < sites; ++column) {
        const double afr =
            column < vacuumSites
                ? 14.7
                : 14.7 - (14.7 - 12.0) * (column - vacuumSites + 1) / (sites - vacuumSites);
        for (int row = 0; row < sites; ++row)
            table.set(row, column, std::round(afr * 100) / 100);
    }
    return table;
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
        return ok && afr >= lowest && afr <= highest;
    };
    static const QRegularExpression separators(QStringLiteral("[,;\\t ]+"));
    QStringList lines;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\\r?\\n|\\r"))))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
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
