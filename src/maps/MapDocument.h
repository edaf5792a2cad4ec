#pragma once

#include "transfer/MapText.h"

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// A map text (as a map read shows it or a map file holds it) taken apart: the description
// before the first block, eight blocks of 256 values with the places their texts stand, each
// block's checksum line, and everything else kept as it stands. Written back it is the same
// text, byte for byte, until a value changes; then only the changed values' fields (three
// digits) and the edited blocks' checksum lines change, so the burn's parser and older readers
// take it as before.
//
// It is also the one place that says which blocks were read bad: a block is read bad when the
// text from its "END~n" marker to the start of the next block holds a "<CheckSum BAD" mark (a
// read whose checksum failed writes one there), and it stays so until the tuner has given every
// one of its values anew. The burn gate, the windows and the workshop all ask this.
class MapDocument
{
public:
    static constexpr int blocks = MapText::blocks;
    static constexpr int cells = MapText::blockSize;

    // The document of a text, or nothing with `error` saying which block and line failed and
    // why ("Block 3, line 14: value 200 \"2x5\" is not a number from 0 to 255").
    static std::optional<MapDocument> parse(const QString &text, QString *error = nullptr);
    // The blocks (1..8) of a map text that were read bad; nothing when it does not parse.
    static std::optional<QList<int>> readBadBlocks(const QString &text);

    QString text() const;
    // The text before the first block's marker: title, date, identity, notes.
    QString description() const { return m_text.left(m_scans[0].startMarker); }

    // Block n is 1..8, a cell 0..255 (row r, column c at 16 r + c).
    int value(int block, int cell) const { return uchar(m_values[block - 1].at(cell)); }
    void setValue(int block, int cell, int value); // a value the tuner gives
    const QByteArray &block(int block) const { return m_values[block - 1]; }
    // New values. `given` is the block's whole mask of the cells whose value the tuner has given
    // outright after this change (typed, set, pasted from a whole source, taken from another
    // map's whole block), and `fromBadRead` that of the cells whose value may come from a read
    // with a bad checksum (a block read bad, or a paste of one); without them the values were
    // worked out (add, scale, interpolate, smooth, suggestions from recordings): the cells whose
    // value changes are given no more, and come from a bad read when their block held any.
    void setBlock(int block, const QByteArray &values, const QBitArray &given = {},
                  const QBitArray &fromBadRead = {});
    // The cells whose value the tuner has given since the text was read (an undo puts back
    // the cells as they were).
    const QBitArray &givenCells(int block) const { return m_given[block - 1]; }
    void setGivenCells(int block, const QBitArray &cells) { m_given[block - 1] = cells; }
    // The cells whose value may come from a bad read: all of a block read bad, and those a
    // paste of such values brought.
    const QBitArray &fromBadReadCells(int block) const { return m_fromBadRead[block - 1]; }
    // The cells still to give anew: from a bad read, and not given since.
    QBitArray badCells(int block) const { return m_fromBadRead[block - 1] & ~m_given[block - 1]; }
    MapText::Blocks blocksOf() const;
    // The block's text is written anew: a value changed, or a block read bad has had every
    // value given anew (its text no longer says BAD, even where the values are the same).
    bool blockEdited(int block) const;
    // Block n holds a value of a read whose checksum failed (its own, or one pasted into it),
    // or one worked out from such values: it is never burned, and its checksum line says BAD
    // when it is edited. It is whole again once the tuner has given every such value anew.
    bool blockReadBad(int block) const;
    // The block's text says it was read bad (whether or not every value has been given since).
    bool blockMarkedBad(int block) const { return m_readBad[block - 1]; }
    // The cells still to be given anew (0 for a whole block).
    int cellsToGive(int block) const;
    bool modified() const;

private:
    QString m_text;
    std::array<MapText::BlockScan, blocks> m_scans;
    std::array<QByteArray, blocks> m_values;
    // Each block's checksum line (offset and length, without its line break; -1 when none)
    // and the ECU's sum as the line gives it.
    std::array<std::pair<qsizetype, qsizetype>, blocks> m_checksumLines;
    std::array<QString, blocks> m_ecuSums;
    std::array<bool, blocks> m_readBad{};
    // The BAD marks of a block read bad outside its checksum line (offset and length).
    std::array<QList<std::pair<qsizetype, qsizetype>>, blocks> m_otherMarks;
    std::array<QBitArray, blocks> m_given;
    std::array<QBitArray, blocks> m_fromBadRead;
};
