#include "MapOperations.h"

#include <cmath>
#include <functional>

namespace MapOperations {

namespace {

int at(const QByteArray &block, int row, int column)
{
    return uchar(block.at(row * side + column));
}

// Applies `target` (the wanted value of a cell, before rounding) to the selection.
Result apply(const QByteArray &block, Selection s, const std::function<double(int, int)> &target)
{
    Result result{block};
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c) {
            const long wanted = std::lround(target(r, c));
            const int value = int(qBound(0L, wanted, 255L));
            result.clamped += value != wanted;
            result.changed += value != at(block, r, c);
            result.values[r * side + c] = char(value);
        }
    return result;
}

double between(double a, double b, int from, int to, int at)
{
    return to == from ? a : a + (b - a) * double(at - from) / double(to - from);
}

} // namespace

Result setTo(const QByteArray &block, Selection s, double value)
{
    return apply(block, s, [value](int, int) { return value; });
}

Result add(const QByteArray &block, Selection s, double amount)
{
    return apply(block, s, [&](int r, int c) { return at(block, r, c) + amount; });
}

Result scale(const QByteArray &block, Selection s, double percent)
{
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
    switch (direction) {
    case Direction::Horizontal:
        return apply(block, s, horizontal);
    case Direction::Vertical:
        return apply(block, s, vertical);
    case Direction::Both:
        break;
    }
    // Between the corners: along the top and bottom rows, then down each column.
    return apply(block, s, [&](int r, int c) {
        const double top =
            between(at(block, s.top, s.left), at(block, s.top, s.right), s.left, s.right, c);
        const double bottom =
            between(at(block, s.bottom, s.left), at(block, s.bottom, s.right), s.left, s.right, c);
        return between(top, bottom, s.top, s.bottom, r);
    });
}

Result smooth(const QByteArray &block, Selection s)
{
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
    return apply(block, s, [&](int r, int c) { return double(at(other, r, c)); });
}

} // namespace MapOperations
