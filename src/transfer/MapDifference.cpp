/*
 * Compares the ECU's map with the map about to be burned and words the result for the burn's
 * question. between walks every block byte by byte. For each block it counts the changed values,
 * keeps the largest absolute change and records the first cellsShown changed cells. Blocks listed
 * as unknown are only flagged. changed and anyUnknown summarise the blocks, blockLines words each
 * block, and report joins these with the large-change and unknown warnings.
 */
#include "MapDifference.h"

#include "common/TextCodec.h"

#include <algorithm>
#include <cstdlib>

MapDifference MapDifference::between(const MapText::Blocks &oldMap, const MapText::Blocks &newMap,
                                     const QList<int> &unknownBlocks)
{
    MapDifference difference;
    for (int n = 0; n < MapText::blocks; ++n) {
        Block &block = difference.blocks[n];
        // unknownBlocks holds 0-based indexes, so they are compared directly with n.
        difference.unknown[n] = unknownBlocks.contains(n);
        if (difference.unknown[n])
            continue;
        for (int i = 0; i < MapText::blockSize; ++i) {
            // A block shorter than blockSize reads as 0 past its end. The uchar cast keeps bytes
            // in 0..255 even where char is signed.
            const int oldValue = i < oldMap[n].size() ? uchar(oldMap[n].at(i)) : 0;
            const int newValue = i < newMap[n].size() ? uchar(newMap[n].at(i)) : 0;
            if (oldValue == newValue)
                continue;
            ++block.changed;
            block.largestChange = qMax(block.largestChange, std::abs(newValue - oldValue));
            // Cells are 1-based in rows of 16. Offset 37, for example, becomes row 3, column 6.
            if (block.firstCells.size() < cellsShown)
                block.firstCells.append({n + 1, i / 16 + 1, i % 16 + 1, oldValue, newValue});
        }
    }
    return difference;
}

bool MapDifference::anyUnknown() const
{
    // True as soon as any block is flagged unknown.
    return std::find(unknown.begin(), unknown.end(), true) != unknown.end();
}

int MapDifference::changed() const
{
    int total = 0;
    for (const Block &block : blocks)
        total += block.changed;
    return total;
}

QStringList MapDifference::blockLines() const
{
    QStringList lines;
    for (int n = 0; n < MapText::blocks; ++n) {
        const Block &block = blocks[n];
        QString line = QStringLiteral("Block %1: ").arg(n + 1);
        // An unknown block gets its own line and no counts, since nothing was counted for it.
        if (unknown[n]) {
            lines << line + QStringLiteral("not known (the E.C.U.'s block did not come whole, so "
                                           "what changes in it cannot be shown)");
            continue;
        }
        if (block.changed == 0) {
            lines << line + QStringLiteral("unchanged");
            continue;
        }
        line += QStringLiteral("%1 of 256 values, largest change %2")
                    .arg(block.changed)
                    .arg(block.largestChange);
        QStringList cells;
        for (const Cell &c : block.firstCells)
            cells << QStringLiteral("row %1 column %2: %3 -> %4")
                         .arg(c.row)
                         .arg(c.column)
                         .arg(c.oldValue)
                         .arg(c.newValue);
        // "; ..." marks a block with more changes than cells listed. With 9 changed and 4 shown,
        // for example, the line ends "...; ...)".
        lines << line + QStringLiteral(" (") + cells.join(QStringLiteral("; ")) +
                     (block.changed > block.firstCells.size() ? QStringLiteral("; ...")
                                                              : QString()) +
                     u')';
    }
    return lines;
}

QString MapDifference::report() const
{
    const QLatin1StringView br = TextCodec::lineBreak;
    // none() also requires every block to be known, so an unknown block never yields this "changes
    // nothing" line.
    if (none())
        return QStringLiteral("This burn changes nothing: the E.C.U. already holds every value of "
                              "this map.");
    // The total is MapText::blocks * MapText::blockSize. With 8 blocks of 256, for example, the
    // line reads "%1 of the 2048 values".
    QString text =
        (anyUnknown() ? QStringLiteral("This burn changes %1 of the %2 values known to be "
                                       "in the E.C.U.:")
                      : QStringLiteral("This burn changes %1 of the %2 values in the "
                                       "E.C.U.:"))
            .arg(changed())
            .arg(MapText::blocks * MapText::blockSize) +
        br + blockLines().join(br) + br;
    // With 2048 values, large() holds for more than 512 changed values.
    if (large())
        text += br + QStringLiteral("More than a quarter of the map changes: is this the right "
                                    "map for this car?");
    if (anyUnknown())
        text += br + QStringLiteral("What the E.C.U. holds is not known whole: a block it holds "
                                    "did not come whole, so it cannot be burned back.");
    return text;
}
