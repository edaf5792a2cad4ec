#pragma once

#include "MapOperations.h"

#include <QString>

#include <optional>

// Cells as tab-separated text, as spreadsheets copy and paste them: a line a row, a TAB
// between the values.
namespace MapClipboard {

QString copy(const QByteArray &block, MapOperations::Selection selection);
// The block with `text` pasted from the cell (row, column) on; nothing, and `error` in a
// tuner's words, when the text does not fit the block, its rows are not all as long (one
// empty cell at the end of a row, as a map file's line ends, does not count) or it holds
// anything but whole numbers from 0 to 255 (then nothing changes). `pasted` gets the cells the
// text covers.
std::optional<QByteArray> paste(const QByteArray &block, int row, int column, const QString &text,
                                QString *error, MapOperations::Selection *pasted = nullptr);

} // namespace MapClipboard
