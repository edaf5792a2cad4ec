/*
 * Turns a rectangle of a block into tab-separated text and back, and carries a record of which
 * copied cells were whole so that a paste can tell which cells the tuner gives outright. copy and
 * paste handle only the text. remember builds a Copied from a block and its mask of whole cells.
 * originOf writes that record with QDataStream, and copiedFrom reads it back, checking its sizes.
 * givenByPaste then compares the pasted block against the record. Cells are addressed as r * side
 * + c throughout, and a Selection is inclusive on all four edges.
 */
#include "MapClipboard.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

namespace MapClipboard {

using MapOperations::side;

QString copy(const QByteArray &block, MapOperations::Selection s)
{
    QStringList rows;
    for (int r = s.top; r <= s.bottom; ++r) {
        QStringList cells;
        for (int c = s.left; c <= s.right; ++c)
            cells << QString::number(uchar(block.at(r * side + c)));
        rows << cells.join(u'\t');
    }
    // The final line break matches what a spreadsheet copies; paste drops it again.
    return rows.join(u'\n') + u'\n';
}

Copied remember(const QByteArray &block, MapOperations::Selection s, const QBitArray &wholeCells)
{
    Copied copied;
    copied.rows = s.bottom - s.top + 1;
    copied.columns = s.right - s.left + 1;
    copied.whole = QBitArray(copied.rows * copied.columns);
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c) {
            // The bit index is taken from values.size() before the value is appended, so index i
            // in both arrays names the same cell, row by row.
            copied.whole.setBit(int(copied.values.size()), wholeCells.testBit(r * side + c));
            copied.values += block.at(r * side + c);
        }
    return copied;
}

QByteArray originOf(const Copied &copied)
{
    QByteArray origin;
    QDataStream stream(&origin, QIODevice::WriteOnly);
    // copiedFrom reads the fields in this same order; changing one side means changing the other.
    stream << qint32(copied.rows) << qint32(copied.columns) << copied.values << copied.whole;
    return origin;
}

std::optional<Copied> copiedFrom(const QByteArray &origin)
{
    if (origin.isEmpty())
        return std::nullopt;
    QDataStream stream(origin);
    qint32 rows = 0, columns = 0;
    Copied copied;
    stream >> rows >> columns >> copied.values >> copied.whole;
    // Multiplied as qsizetype so that two arbitrary qint32 values from a damaged stream are not
    // multiplied in int.
    const qsizetype cells = qsizetype(rows) * columns;
    // A stream cut short leaves a non-Ok status. The size checks reject a record that would not
    // fit a block or whose arrays disagree with it; for example, rows 2 and columns 3 need exactly
    // 6 values and 6 bits.
    if (stream.status() != QDataStream::Ok || rows < 1 || rows > side || columns < 1 ||
        columns > side || copied.values.size() != cells || copied.whole.size() != cells)
        return std::nullopt;
    copied.rows = rows;
    copied.columns = columns;
    return copied;
}

QBitArray givenByPaste(const Copied &copied, const QByteArray &pastedBlock,
                       MapOperations::Selection pasted)
{
    // Cells outside the pasted rectangle stay clear.
    QBitArray given(side * side);
    // The shape copied: a cell that still holds the value copied there keeps where it came
    // from (a round trip through a spreadsheet included); one changed on the way is the
    // tuner's.
    const bool ours = pasted.bottom - pasted.top + 1 == copied.rows &&
                      pasted.right - pasted.left + 1 == copied.columns;
    int i = 0;
    for (int r = pasted.top; r <= pasted.bottom; ++r)
        for (int c = pasted.left; c <= pasted.right; ++c, ++i) {
            // Because of the short-circuit, copied.values.at(i) is read only when the shapes
            // match, so i never runs past the record. For a paste of any other shape, every cell
            // is given.
            const bool asCopied = ours && pastedBlock.at(r * side + c) == copied.values.at(i);
            given.setBit(r * side + c, !asCopied || copied.whole.testBit(i));
        }
    return given;
}

std::optional<QByteArray> paste(const QByteArray &block, int row, int column, const QString &text,
                                QString *error, MapOperations::Selection *pasted)
{
    const auto fail = [error](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QString clean = text;
    // Dropping every CR turns CRLF line ends into LF before the split.
    clean.remove(u'\r');
    QStringList lines = clean.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a spreadsheet ends its last row with a line break
    if (lines.isEmpty())
        return fail(QStringLiteral("Nothing to paste: the clipboard holds no values."));
    // Only the height is checked here; the width is checked row by row below.
    if (row + lines.size() > side)
        return fail(QStringLiteral("The %1 rows pasted do not fit below row %2 of the block.")
                        .arg(lines.size())
                        .arg(row + 1));
    // Each line's cells; a line copied from a map file ends with a TAB: one empty cell at the
    // end of a line does not count.
    QList<QStringList> rows;
    for (const QString &line : std::as_const(lines)) {
        QStringList cells = line.split(u'\t');
        // The size() > 1 test keeps a blank middle line as one empty cell, which cellValueOf then
        // rejects with an error.
        if (cells.size() > 1 && cells.last().trimmed().isEmpty())
            cells.removeLast();
        rows << cells;
    }
    // Every row is compared with the first, whose length later sets the width of `pasted`.
    for (int i = 1; i < rows.size(); ++i)
        if (rows.at(i).size() != rows.first().size())
            return fail(QStringLiteral("Row %1 of the paste has %2 values where row 1 has %3: "
                                       "every row must have as many.")
                            .arg(i + 1)
                            .arg(rows.at(i).size())
                            .arg(rows.first().size()));
    // The changes go into a copy that is returned only once every cell has parsed, so any failure
    // leaves the caller's block as it was.
    QByteArray result = block;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &cells = rows.at(i);
        // All rows are equally long by now, so only the first row can fail this check.
        if (column + cells.size() > side)
            return fail(QStringLiteral("Row %1 of the paste has %2 values: they do not fit right "
                                       "of column %3.")
                            .arg(i + 1)
                            .arg(cells.size())
                            .arg(column + 1));
        for (int j = 0; j < cells.size(); ++j) {
            const std::optional<int> value = MapOperations::cellValueOf(cells.at(j));
            if (!value)
                return fail(QStringLiteral("Row %1, value %2 of the paste, \"%3\", is not a whole "
                                           "number from 0 to 255.")
                                .arg(i + 1)
                                .arg(j + 1)
                                .arg(cells.at(j)));
            result[(row + i) * side + column + j] = char(*value);
        }
    }
    // Set only on success: the inclusive rectangle from (row, column), rows.size() rows tall and
    // as wide as the first row.
    if (pasted)
        *pasted = {row, column, row + int(rows.size()) - 1, column + int(rows.first().size()) - 1};
    return result;
}

} // namespace MapClipboard
