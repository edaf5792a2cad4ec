#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The region operations of the map workshop on one block (16 x 16 values, row r and column c
// at 16 r + c): each takes the block and a selection and gives the new block. Results are
// clamped to 0..255 and then rounded to whole numbers (halves away from zero); how many cells
// had to be clamped is counted, so that it can be said.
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
    bool operator==(const Selection &) const = default;
};

struct Result
{
    QByteArray values;
    int clamped = 0; // cells whose result lay outside 0..255
    int changed = 0; // cells whose value changed
    // Why the operation was not made (then `values` is the block as it was).
    QString refused;
};

// The value a cell gets for a wanted value: within 0..255, rounded.
int cellValue(double wanted);
// A cell's value as typed or pasted: a whole number from 0 to 255, blanks around it allowed.
std::optional<int> cellValueOf(const QString &text);
// An amount for set, add or scale as typed: a finite decimal number; nothing, with `error` in
// a tuner's words, otherwise.
std::optional<double> amountOf(const QString &text, QString *error = nullptr);

// Set, add and scale refuse an amount that is not a finite number.
Result setTo(const QByteArray &block, Selection selection, double value);
Result add(const QByteArray &block, Selection selection, double amount);
// Every value times percent / 100 (105 is five per cent more).
Result scale(const QByteArray &block, Selection selection, double percent);
enum class Direction { Horizontal, Vertical, Both };
// Straight lines between the selection's edges: each row between its first and last cell, each
// column between its top and bottom cell; both ways, the inside of the selection as the
// surface through its four edges (the edges stay; a plane when the edges lie on one). A
// selection one row high or one column wide is interpolated along its length.
Result interpolate(const QByteArray &block, Selection selection, Direction direction);
// Each cell halfway towards the mean of its neighbours (up to eight, inside the block), all
// from the values before the operation.
Result smooth(const QByteArray &block, Selection selection);
// The other map's values in the selection.
Result take(const QByteArray &block, Selection selection, const QByteArray &other);

} // namespace MapOperations
