#pragma once

#include "transfer/MapText.h"

#include <QString>

// Which block of a map is the fuel map the ECU sent (the map block of a "z" or "Z" screen):
// the block whose values match the sent cells value for value, up to one common scale factor
// (the ECU shows a cell as its value times a fixed step), within the last digit shown.
namespace FuelBlockFinder {

// The first matching block (1..8), or 0 when none matches or the sent block is incomplete.
int find(const MapText::Blocks &blocks, const QString &sentMapBlock);
// Whether one block's 256 values match the sent block.
bool matches(const QByteArray &block, const QString &sentMapBlock);

} // namespace FuelBlockFinder
