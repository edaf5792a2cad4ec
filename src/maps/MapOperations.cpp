/*
 * Computes edits of a rectangular selection in a block (set, add, scale, interpolate, smooth, take
 * from another block) and parses and rounds cell values. Each edit gives apply a function for a
 * cell's wanted value. apply rounds that value with cellValue and writes it into a copy of the
 * block, counting the cells clamped and the cells changed. The targets read only the original
 * block, never the partly filled result, so the order in which apply visits cells does not change
 * any value.
 */
#include "MapOperations.h"

#include <cmath>
#include <functional>

namespace MapOperations {

namespace {

int at(const QByteArray &block, int row, int column)
{
    // Read as unsigned, so bytes above 127 give 128..255.
    return uchar(block.at(row * side + column));
}

// Applies `target` (the wanted value of a cell, before rounding) to the selection.
Result apply(const QByteArray &block, Selection s, const std::function<double(int, int)> &target,
             bool interiorOnly = false)
{
    Result result;
    result.values = block;
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c) {
            if (interiorOnly && (r == s.top || r == s.bottom || c == s.left || c == s.right))
                continue;
            const double wanted = target(r, c);
            const int value = cellValue(wanted);
            // Outside 0..255 once rounded.
            result.clamped += wanted <= -0.5 || wanted >= 255.5;
            result.changed += value != at(block, r, c);
            result.values[r * side + c] = char(value);
        }
    return result;
}

Result refuse(const QByteArray &block, double amount)
{
    // The values stay as the block; only refused is set.
    Result result;
    result.values = block;
    result.refused = QStringLiteral("%1 is not a finite number: nothing was changed.").arg(amount);
    return result;
}

double between(double a, double b, int from, int to, int at)
{
    // Linear between a at `from` and b at `to`, and plain a when the span is one cell, which
    // avoids dividing by zero. For example, a 10, b 30, from 2, to 6, at 3 gives 15.
    return to == from ? a : a + (b - a) * double(at - from) / double(to - from);
}

} // namespace

int cellValue(double wanted)
{
    // Clamped before rounding, so that no amount overflows the rounding (NaN gives 0).
    const double bounded = wanted > 255.0 ? 255.0 : wanted >= 0.0 ? wanted : 0.0;
    // lround rounds halves away from zero, so 2.5 gives 3.
    return int(std::lround(bounded));
}

std::optional<int> cellValueOf(const QString &text)
{
    bool ok = false;
    // toInt fails on fractions and empty text, so "12.5" and "" both give nothing.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 255)
        return std::nullopt;
    return value;
}

std::optional<double> amountOf(const QString &text, QString *error)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A value that parses but is not finite is refused like text that does not parse.
    if (ok && std::isfinite(value))
        return value;
    if (error)
        *error = QStringLiteral("\"%1\" is not a finite number").arg(text.trimmed());
    return std::nullopt;
}

Result setTo(const QByteArray &block, Selection s, double value)
{
    if (!std::isfinite(value))
        return refuse(block, value);
    return apply(block, s, [value](int, int) { return value; });
}

Result add(const QByteArray &block, Selection s, double amount)
{
    if (!std::isfinite(amount))
        return refuse(block, amount);
    return apply(block, s, [&](int r, int c) { return at(block, r, c) + amount; });
}

Result scale(const QByteArray &block, Selection s, double percent)
{
    if (!std::isfinite(percent))
        return refuse(block, percent);
    // For example, 200 at 110 percent wants 220, while 250 wants 275, which is stored as 255 and
    // counted as clamped.
    return apply(block, s, [&](int r, int c) { return at(block, r, c) * percent / 100.0; });
}

Result interpolate(const QByteArray &block, Selection s, Direction direction)
{
    const auto horizontal = [&](int r, int c) {
        return between(at(block, r, s.left), at(block, r, s.right), s.left, s.right, c);
    };
    const auto vertical = [&](int r, int c) {
        return between(at(block, s.top, c), at(block, s.bottom, c), s.top, s.bottom, r);
    };
    // A single row or column has no second pair of edges to blend, so Both falls back to the
    // direction that has a span. A single cell is left as it is.
    if (direction == Direction::Both && s.top == s.bottom)
        direction = Direction::Horizontal;
    else if (direction == Direction::Both && s.left == s.right)
        direction = Direction::Vertical;
    switch (direction) {
    case Direction::Horizontal:
        return apply(block, s, horizontal);
    case Direction::Vertical:
        return apply(block, s, vertical);
    case Direction::Both:
        break;
    }
    // The surface through the four edges: across plus down, less the plane through the
    // corners that both of them count.
    return apply(
        block, s,
        [&](int r, int c) {
            // The bilinear value from the four corners alone. For example, horizontal 20, vertical
            // 24 and corners 20 give 24.
            const double corners = between(
                between(at(block, s.top, s.left), at(block, s.top, s.right), s.left, s.right, c),
                between(at(block, s.bottom, s.left), at(block, s.bottom, s.right), s.left, s.right,
                        c),
                s.top, s.bottom, r);
            return horizontal(r, c) + vertical(r, c) - corners;
        },
        true);
}

Result smooth(const QByteArray &block, Selection s)
{
    // Half the cell plus half the mean of its neighbours inside the block, whether or not they are
    // selected. A corner cell has 3 neighbours, an inner cell 8. For example, a cell of 100 whose
    // neighbours average 80 gives 90.
    return apply(block, s, [&](int r, int c) {
        double sum = 0;
        int count = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int nr = r + dr, nc = c + dc;
                if ((dr || dc) && nr >= 0 && nr < side && nc >= 0 && nc < side) {
                    sum += at(block, nr, nc);
                    ++count;
                }
            }
        return (at(block, r, c) + sum / count) / 2.0;
    });
}

Result take(const QByteArray &block, Selection s, const QByteArray &other)
{
    // other is read at the same row and column; cells outside the selection keep block's values.
    return apply(block, s, [&](int r, int c) { return double(at(other, r, c)); });
}

} // namespace MapOperations
