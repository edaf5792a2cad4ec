#pragma once

#include "MapOperations.h"

#include <QBitArray>
#include <QString>

#include <optional>

// Cells as tab-separated text, as spreadsheets copy and paste them: a line a row, a TAB
// between the values. What the program copies is remembered with where its cells came from,
// so that a paste of a block read bad gives nothing anew.
namespace MapClipboard {

QString copy(const QByteArray &block, MapOperations::Selection selection);

// Cells copied and whether each is whole: from a block not read bad, or given anew since.
struct Copied
{
    int rows = 0, columns = 0;
    QByteArray values; // row by row
    QBitArray whole;
};
Copied remember(const QByteArray &block, MapOperations::Selection selection,
                const QBitArray &wholeCells);
// The clipboard format that carries where copied cells came from beside their text, so that
// a paste in a workshop opened since (or in another of the program's windows) knows it too.
inline constexpr QLatin1StringView originFormat("application/x-quorvanta-cells-origin");
QByteArray originOf(const Copied &copied);
// The cells an origin describes; nothing when it is not one (empty, cut short, or cells and
// values that do not agree).
std::optional<Copied> copiedFrom(const QByteArray &origin);
// The cells of a paste (the block after it, and where it went) that the tuner gives outright,
// as a mask of the block: of the shape copied, the cells that were whole and those whose value
// is not the one copied; of any other (from outside the program, a spreadsheet), every cell.
QBitArray givenByPaste(const Copied &copied, const QByteArray &pastedBlock,
                       MapOperations::Selection pasted);
// The block with `text` pasted from the cell (row, column) on; nothing, and `error` in a
// tuner's words, when the text does not fit the block, its rows are not all as long (one
// empty cell at the end of a row, as a map file's line ends, does not count) or it holds
// anything but whole numbers from 0 to 255 (then nothing changes). `pasted` gets the cells the
// text covers.
std::optional<QByteArray> paste(const QByteArray &block, int row, int column, const QString &text,
                                QString *error, MapOperations::Selection *pasted = nullptr);

} // namespace MapClipboard
