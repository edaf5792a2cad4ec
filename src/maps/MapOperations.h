#pragma once

#include <QByteArray>

// The region operations of the map workshop on one block (16 x 16 values, row r and column c
// at 16 r + c): each takes the block and a selection and gives the new block. Results are
// rounded to whole numbers (halves away from zero) and clamped to 0..255; how many cells had
// to be clamped is counted, so that it can be said.
namespace MapOperations {

inline constexpr int side = 16;

struct Selection
{
    int top = 0, left = 0, bottom = 0, right = 0; // inclusive, 0..15
    static Selection cell(int row, int column) { return {row, column, row, column}; }
    static Selection whole() { return {0, 0, side - 1, side - 1}; }
    bool contains(int row, int column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    int cells() const { return (bottom - top + 1) * (right - left + 1); }
};

struct Result
{
    QByteArray values;
    int clamped = 0; // cells whose result lay outside 0..255
    int changed = 0; // cells whose value changed
};

Result setTo(const QByteArray &block, Selection selection, double value);
Result add(const QByteArray &block, Selection selection, double amount);
// Every value times percent / 100 (105 is five per cent more).
Result scale(const QByteArray &block, Selection selection, double percent);
enum class Direction { Horizontal, Vertical, Both };
// Straight lines between the selection's edges: each row between its first and last cell,
// each column between its top and bottom, or both ways between the four corners.
Result interpolate(const QByteArray &block, Selection selection, Direction direction);
// Each cell halfway towards the mean of its neighbours (up to eight, inside the block), all
// from the values before the operation.
Result smooth(const QByteArray &block, Selection selection);
// The other map's values in the selection.
Result take(const QByteArray &block, Selection selection, const QByteArray &other);

} // namespace MapOperations
