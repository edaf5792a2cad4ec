#pragma once

#include "MapText.h"

#include <QList>
#include <QString>

#include <array>

// What changes from one map to another, block by block: how many of the 256 values differ,
// the largest change, and the first few differing cells with their old and new values. The
// burn shows it before it erases the ECU (old: what the ECU holds, new: what is burned).
struct MapDifference
{
    struct Cell
    {
        int block;  // 1..8
        int row;    // 1..16
        int column; // 1..16
        int oldValue;
        int newValue;
    };
    struct Block
    {
        int changed = 0;
        int largestChange = 0;  // the largest |new - old|
        QList<Cell> firstCells; // at most cellsShown
    };
    static constexpr int cellsShown = 4;

    std::array<Block, MapText::blocks> blocks;
    // Blocks whose old values are not known (they did not come whole from the ECU): nothing
    // is counted for them.
    std::array<bool, MapText::blocks> unknown{};

    // `unknownBlocks`: the indexes (0..7) of the blocks whose old values are not known.
    static MapDifference between(const MapText::Blocks &oldMap, const MapText::Blocks &newMap,
                                 const QList<int> &unknownBlocks = {});
    int changed() const;
    bool anyUnknown() const;
    bool none() const { return changed() == 0 && !anyUnknown(); }
    // More than a quarter of all values change: the burn asks with Cancel as its default.
    bool large() const { return changed() * 4 > MapText::blocks * MapText::blockSize; }
    // What Enter answers to the burn's question: Cancel for a large change or one not known
    // whole.
    bool burnIsDefault() const { return !large() && !anyUnknown(); }
    // The report in a tuner's words: a summary, a line a block, and a warning for a large one.
    QString report() const;
    // A line a block: "Block 2: 3 of 256 values, largest change 9 (row 1 column 1: 5 -> 14;
    // ...)", "Block 3: unchanged" or "Block 4: not known (...)".
    QStringList blockLines() const;
};
