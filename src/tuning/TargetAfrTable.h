#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The air/fuel ratio the tuner wants in each cell of the fuel map (row: RPM site, column: load
// site, both from 0). The standard table follows what each load site means on the ECU: lean
// in vacuum, rich under boost; a single ratio may stand for the whole table.
class TargetAfrTable
{
public:
    static constexpr int sites = 16;
    static constexpr double lowest = 8.0, highest = 22.0;

    // The standard ratio of a load site by its label (" 9psi", "15 Hg", "17_Hg"): 14.7 in
    // vacuum of 5 inHg and deeper, blending to 13.0 at 0 psi; under boost never leaner than
    // 12.5, falling from 5 psi to 11.5 at 15 psi and above. A label that says neither counts
    // as boost.
    static double standardAfr(const QString &loadLabel);
    // The standard table for the load sites labelled so (16 labels).
    static TargetAfrTable standard(const QStringList &loadLabels);
    // The standard table when the ECU is not known: at each load site the richest ratio of
    // every ECU type, MAP sensor and scale (boost from the first site that is boost on any).
    static TargetAfrTable standard();
    // The first load site (from 1) that is boost on some ECU.
    static int firstPossibleBoostSite();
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
