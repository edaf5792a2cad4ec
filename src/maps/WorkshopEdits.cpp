/*
 * Turns each edit request into an Outcome. operate, take, typed and paste build the block's new
 * values, and judged compares them with the open document to decide whether there is a change at
 * all and how the block's given cells and cells from a bad read move with it. A Change holds both
 * states, so make and takeBack run the same setBlock in either direction and report the cells
 * whose value moved. compareWith parses and keeps the other map that TakeOther, the tab texts and
 * the differences read, and copy remembers where copied cells came from so a later paste can tell
 * which values are given. Most methods dereference m_document, so a document must be opened first.
 */
#include "WorkshopEdits.h"

#include "transfer/MapDifference.h"

using MapOperations::side;

namespace {

// The cells of a selection, as a block's mask.
QBitArray cellsOf(MapOperations::Selection s)
{
    // Bits follow the same row * side + column layout as the block's values, and the bounds are
    // inclusive, so Selection::cell(2, 3) sets only bit 35.
    QBitArray cells(MapDocument::cells);
    for (int row = s.top; row <= s.bottom; ++row)
        for (int column = s.left; column <= s.right; ++column)
            cells.setBit(row * side + column);
    return cells;
}

WorkshopEdits::Outcome refusal(const QString &why)
{
    // Both problem and refused are set: the request itself could not be made, as opposed to an
    // operation that ran and changed nothing.
    return {std::nullopt, why, true, true};
}

} // namespace

QString WorkshopEdits::cellCount(int n)
{
    // Zero reads "0 cells"; only exactly one takes the singular.
    return n == 1 ? QStringLiteral("1 cell") : QStringLiteral("%1 cells").arg(n);
}

void WorkshopEdits::open(MapDocument document)
{
    m_document = std::move(document);
    m_other.reset();
    m_otherName.clear();
}

WorkshopEdits::Outcome WorkshopEdits::compareWith(const QString &text, const QString &name)
{
    QString error;
    std::optional<MapDocument> other = MapDocument::parse(text, &error);
    // On a parse failure any earlier comparison stays in place, since m_other and m_otherName are
    // only assigned after success.
    if (!other)
        return refusal(QStringLiteral("%1 cannot be compared: %2.").arg(name, error));
    m_other = std::move(other);
    m_otherName = name;
    // This needs a document open, as m_document is dereferenced.
    const MapDifference difference =
        MapDifference::between(m_other->blocksOf(), m_document->blocksOf());
    // Only blocks with at least one differing cell are listed, numbered from 1; e.g. 3 differing
    // cells, all in block 2, of a map named X give "Compared with X: 3 cells differ (block 2: 3)
    // (shown in red, this map minus the other)."
    QStringList perBlock;
    for (int n = 1; n <= MapDocument::blocks; ++n)
        if (const int changed = difference.blocks[n - 1].changed)
            perBlock << QStringLiteral("block %1: %2").arg(n).arg(changed);
    return {
        std::nullopt,
        QStringLiteral("Compared with %1: %2 %3%4 (shown in red, this map minus the other).")
            .arg(name, cellCount(difference.changed()),
                 difference.changed() == 1 ? QStringLiteral("differs") : QStringLiteral("differ"))
            .arg(perBlock.isEmpty()
                     ? QString()
                     : QStringLiteral(" (%1)").arg(perBlock.join(QStringLiteral(", "))))};
}

QStringList WorkshopEdits::tabTexts() const
{
    // The difference is only computed with both maps present; without another map its counts are
    // never read and each block counts 0.
    MapDifference difference;
    if (m_document && m_other)
        difference = MapDifference::between(m_other->blocksOf(), m_document->blocksOf());
    QStringList texts;
    for (int n = 1; n <= MapDocument::blocks; ++n) {
        QStringList notes;
        if (const int changed = m_other ? difference.blocks[n - 1].changed : 0)
            notes << QString::number(changed);
        // The difference count comes first, then the bad-read count, e.g. "Block 3 (12, BAD: 200
        // to give)".
        if (const int toGive = m_document ? m_document->cellsToGive(n) : 0)
            notes << QStringLiteral("BAD: %1 to give").arg(toGive);
        texts << QStringLiteral("Block %1").arg(n) +
                     (notes.isEmpty()
                          ? QString()
                          : QStringLiteral(" (%1)").arg(notes.join(QStringLiteral(", "))));
    }
    return texts;
}

QString WorkshopEdits::badBlocksNote(int block) const
{
    if (!m_document)
        return QString();
    // A positive block number describes that block alone; 0, and any negative number, falls
    // through to the summary of all blocks.
    if (block > 0) {
        if (const int toGive = m_document->cellsToGive(block))
            return QStringLiteral("Block %1 holds values of a read with a bad checksum: %2 still "
                                  "to give anew (type or Set them) before it can be burned.")
                .arg(block)
                .arg(cellCount(toGive));
        // A block still marked bad but with nothing left to give has had every value given anew,
        // which gets its own note rather than silence.
        if (m_document->blockMarkedBad(block))
            return QStringLiteral("Block %1 is whole again: every value was given anew.")
                .arg(block);
        return QString();
    }
    QStringList bad;
    for (int n = 1; n <= MapDocument::blocks; ++n)
        if (const int toGive = m_document->cellsToGive(n))
            bad << QStringLiteral("block %1 (%2 to give)").arg(n).arg(cellCount(toGive));
    if (bad.isEmpty())
        return QString();
    return QStringLiteral("Read with a bad checksum: %1. Such a block is burned only once every "
                          "value of it has been given anew (typed, Set, or pasted from a whole "
                          "block).")
        .arg(bad.join(QStringLiteral(", ")));
}

QString WorkshopEdits::copy(int block, MapOperations::Selection s)
{
    // The mask passed along is the complement of the block's cells still to give, so a later paste
    // can tell which copied values came from a bad read.
    m_copied = MapClipboard::remember(m_document->block(block), s, ~m_document->badCells(block));
    return MapClipboard::copy(m_document->block(block), s);
}

WorkshopEdits::Outcome WorkshopEdits::operate(int blockNumber, MapOperations::Selection s,
                                              Operation operation, double amount) const
{
    using namespace MapOperations;
    const QByteArray &block = m_document->block(blockNumber);
    const QString cells = cellCount(s.cells());
    Result result;
    QString what;
    switch (operation) {
    case Operation::Set:
        result = setTo(block, s, amount);
        // Set's message shows the value the cells really get, so 300.4 reads "to 255" and 12.5
        // reads "to 13"; Add and Scale show the amount as entered.
        what = QStringLiteral("Set %1 to %2").arg(cells).arg(cellValue(amount));
        break;
    case Operation::Add:
        result = add(block, s, amount);
        what = QStringLiteral("Added %1 to %2").arg(amount).arg(cells);
        break;
    case Operation::Scale:
        result = scale(block, s, amount);
        what = QStringLiteral("Scaled %1 to %2 %").arg(cells).arg(amount);
        break;
    case Operation::InterpolateAcross:
        result = interpolate(block, s, Direction::Horizontal);
        what = QStringLiteral("Interpolated %1 across").arg(cells);
        break;
    case Operation::InterpolateDown:
        result = interpolate(block, s, Direction::Vertical);
        what = QStringLiteral("Interpolated %1 down").arg(cells);
        break;
    case Operation::InterpolateBoth:
        result = interpolate(block, s, Direction::Both);
        what = QStringLiteral("Interpolated %1 both ways").arg(cells);
        break;
    case Operation::Smooth:
        result = smooth(block, s);
        what = QStringLiteral("Smoothed %1").arg(cells);
        break;
    case Operation::TakeOther:
        if (!m_other)
            return {std::nullopt,
                    QStringLiteral("Compare with another map first: its values are taken."), true};
        result = MapOperations::take(block, s, m_other->block(blockNumber));
        what = QStringLiteral("Took %1 from %2").arg(cells, m_otherName);
        break;
    }
    // An operation that refused (e.g. a non-finite amount) changes nothing, and its reason goes
    // straight to the status line.
    if (!result.refused.isEmpty())
        return {std::nullopt, result.refused, true};
    // Set and the other map's values give the selection's values outright (but not the other
    // map's values of a bad read); the rest work them out from the block's own.
    if (operation == Operation::TakeOther) {
        // Cells the other map holds from a bad read are passed as fromBad and left out of the
        // given mask, so judged records them as from a bad read and not given; the rest of the
        // selection counts as given.
        const QBitArray bad = m_other->badCells(blockNumber) & cellsOf(s);
        return judged(blockNumber, result.values, cellsOf(s) & ~bad, what, result.clamped, bad);
    }
    // An empty QBitArray means no cells given, since judged treats any mask not of full size as
    // none; Add, Scale, interpolation and smoothing are thus values worked out.
    return judged(blockNumber, result.values,
                  operation == Operation::Set ? cellsOf(s) : QBitArray(), what, result.clamped);
}

WorkshopEdits::Outcome WorkshopEdits::take(int block, MapOperations::Selection s,
                                           const QByteArray &values, bool given,
                                           const QString &what) const
{
    // The message carries how many cells really changed, e.g. a what of "Filled" with 5 changed
    // cells gives "Filled (5 cells)".
    const MapOperations::Result result = MapOperations::take(m_document->block(block), s, values);
    return judged(block, result.values, given ? cellsOf(s) : QBitArray(),
                  QStringLiteral("%1 (%2)").arg(what, cellCount(result.changed)), result.clamped);
}

WorkshopEdits::Outcome WorkshopEdits::typed(int block, int cell, const QString &text,
                                            bool beforeAction) const
{
    const std::optional<int> value = MapOperations::cellValueOf(text);
    // The beforeAction wording names the cell from 1, e.g. cell 37 as row 3, column 6, because the
    // tuner has moved away from it.
    if (!value)
        return refusal(
            beforeAction
                ? QStringLiteral("\"%1\" typed in row %2, column %3 is not a whole number from 0 "
                                 "to 255: correct it (or Esc to leave the cell as it was), then "
                                 "try again.")
                      .arg(text)
                      .arg(cell / side + 1)
                      .arg(cell % side + 1)
                : QStringLiteral("\"%1\" is not a whole number from 0 to 255: the cell is "
                                 "unchanged.")
                      .arg(text));
    QByteArray values = m_document->block(block);
    // cellValueOf yields only 0..255, so the value fits a byte and judged is told of 0 clamped
    // cells.
    values[cell] = char(*value);
    // The typed cell counts as given even when the typed value equals the old one.
    return judged(block, values, cellsOf(MapOperations::Selection::cell(cell / side, cell % side)),
                  QStringLiteral("Row %1, column %2 set to %3")
                      .arg(cell / side + 1)
                      .arg(cell % side + 1)
                      .arg(*value),
                  0);
}

WorkshopEdits::Outcome WorkshopEdits::paste(int block, MapOperations::Selection s,
                                            const QString &clipboard,
                                            const QByteArray &origin) const
{
    QString error;
    MapOperations::Selection where;
    const std::optional<QByteArray> pasted =
        MapClipboard::paste(m_document->block(block), s.top, s.left, clipboard, &error, &where);
    if (!pasted)
        return refusal(error + QStringLiteral(" Nothing was changed."));
    // Values of a block read bad pasted elsewhere are no more given than where they came from,
    // and make the block they land in one that holds values of a bad read.
    const QBitArray given = MapClipboard::givenByPaste(
        MapClipboard::copiedFrom(origin).value_or(m_copied), *pasted, where);
    // Every pasted cell is either given or, when not, passed as coming from a bad read; the
    // message gives the paste's corner counted from 1.
    return judged(block, *pasted, given,
                  QStringLiteral("Pasted at row %1, column %2").arg(s.top + 1).arg(s.left + 1), 0,
                  cellsOf(where) & ~given);
}

// A full-size given or fromBad mask is used as it stands; any other size, such as the default
// QBitArray(), counts as no cells.
WorkshopEdits::Outcome WorkshopEdits::judged(int block, const QByteArray &values,
                                             const QBitArray &given, const QString &what,
                                             int clamped, const QBitArray &fromBad) const
{
    const QByteArray &before = m_document->block(block);
    const QBitArray none(MapDocument::cells);
    const QBitArray &gives = given.size() == MapDocument::cells ? given : none;
    const QBitArray &bad = fromBad.size() == MapDocument::cells ? fromBad : none;
    // A value worked out is given no more, and comes from a bad read when its block holds any;
    // a value given counts even where it equals the old.
    const bool workedOut = gives.count(true) == 0 && bad.count(true) == 0;
    const bool blockHoldsBad =
        m_document->blockMarkedBad(block) || m_document->badCells(block).count(true) > 0;
    const QBitArray givenBefore = m_document->givenCells(block);
    const QBitArray fromBadBefore = m_document->fromBadReadCells(block);
    QBitArray givenAfter = givenBefore, fromBadAfter = fromBadBefore;
    // Only cells whose value changes lose their given flag; e.g. Add 5 on a block that holds bad
    // cells marks each changed cell as from a bad read, while Set clears given only for it to be
    // restored below over the selection.
    for (int i = 0; i < MapDocument::cells; ++i) {
        if (values.at(i) == before.at(i))
            continue;
        givenAfter.clearBit(i);
        if (bad.testBit(i) || (workedOut && blockHoldsBad))
            fromBadAfter.setBit(i);
    }
    // Given cells are added after the loop so that a cell typed with its old value still becomes
    // given.
    givenAfter |= gives;
    // Only what is still to give makes a change of a value given again.
    const bool regiven = (fromBadAfter & ~givenAfter) != m_document->badCells(block);
    // regiven compares the cells still to give after the edit (from a bad read and not given) with
    // the document's current ones: typing the same value into a cell still to give leaves the
    // values alone but shrinks that set, so it is still a change.
    if (values == before && !regiven) {
        // "+" on 255: the clamp is why nothing changed.
        if (clamped)
            return {std::nullopt,
                    QStringLiteral("%1: nothing changed, %2 kept within 0..255.")
                        .arg(what, cellCount(clamped)),
                    true};
        // Without a clamp this is not a problem: problem stays false.
        return {std::nullopt, what + QStringLiteral(": nothing changed.")};
    }
    // The change carries both states of values and flags, so make and takeBack need nothing else
    // from the document; the message ends with a period or with the clamp count.
    return {
        Change{block, before, values, gives, givenBefore, givenAfter, fromBadBefore, fromBadAfter,
               what},
        clamped
            ? QStringLiteral("%1; %2 had to be kept within 0..255.").arg(what, cellCount(clamped))
            : what + u'.'};
}

QList<int> WorkshopEdits::make(const Change &change)
{
    return setBlock(change.block, change.after, change.givenAfter, change.fromBadAfter);
}

QList<int> WorkshopEdits::takeBack(const Change &change)
{
    // The before flags are restored along with the values, so taking back a typed cell of a bad
    // read makes it one still to give again.
    return setBlock(change.block, change.before, change.givenBefore, change.fromBadBefore);
}

QList<int> WorkshopEdits::setBlock(int block, const QByteArray &values, const QBitArray &given,
                                   const QBitArray &fromBad)
{
    // Cells are compared before the document is set, since afterwards every value would be equal;
    // the uchar cast makes a byte such as 200, negative where char is signed, compare as a number
    // from 0 to 255.
    QList<int> changed;
    for (int i = 0; i < MapDocument::cells; ++i)
        if (uchar(values.at(i)) != m_document->value(block, i))
            changed << i;
    m_document->setBlock(block, values, given, fromBad);
    // When only flags differ the block is still set, but the list returned is empty.
    return changed;
}
