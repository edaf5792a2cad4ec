#pragma once

#include <QString>

#include <array>
#include <optional>

// The air/fuel ratio the tuner wants in each cell of the fuel map (row: RPM site, column: load
// site, both from 0). The standard table is lean where the engine pulls vacuum and richer with
// boost; a single ratio may stand for the whole table.
class TargetAfrTable
{
public:
    static constexpr int sites = 16;
    static constexpr double lowest = 8.0, highest = 22.0;

    // 14.7 at the vacuum sites (the lower half of the load sites), falling in even steps to
    // 12.0 at the highest boost site.
    static TargetAfrTable standard();
    static TargetAfrTable uniform(double afr);
    // One ratio for all cells, or 16 lines of 16 ratios (separated by commas, semicolons, tabs
    // or blanks); nothing (and `error` naming the line) when it is neither or a ratio lies
    // outside 8..22.
    static std::optional<TargetAfrTable> parse(const QString &text, QString *error = nullptr);
    // 16 lines of 16 comma-separated ratios (what parse() reads back).
    QString text() const;

    double at(int row, int column) const { return m_afr[size_t(row * sites + column)]; }
    void set(int row, int column, double afr) { m_afr[size_t(row * sites + column)] = afr; }
    bool operator==(const TargetAfrTable &other) const = default;

private:
    std::array<double, sites * sites> m_afr{};
};
