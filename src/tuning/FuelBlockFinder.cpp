#include "FuelBlockFinder.h"

#include "console/MapBlock.h"

#include <cmath>

namespace FuelBlockFinder {

namespace {

// The sent cells show two decimals: a value may differ from the scaled byte by half of the
// last digit; a little more allows for the factor being estimated from rounded values.
constexpr double tolerance = 0.0075;

} // namespace

bool matches(const QByteArray &block, const QString &sentMapBlock)
{
    constexpr int sites = MapBlock::sites;
    const MapBlock sent(sentMapBlock);
    if (block.size() < sites * sites || sent.record(sites, sites).size() < MapBlock::recordLength)
        return false;
    double sentSum = 0, byteSum = 0;
    for (int i = 0; i < sites * sites; ++i) {
        sentSum += sent.cellValue(i / sites + 1, i % sites + 1);
        byteSum += uchar(block.at(i));
    }
    if (byteSum == 0 || sentSum <= 0)
        return false;
    const double factor = sentSum / byteSum;
    for (int i = 0; i < sites * sites; ++i)
        if (std::abs(sent.cellValue(i / sites + 1, i % sites + 1) - factor * uchar(block.at(i))) >
            tolerance)
            return false;
    return true;
}

int find(const MapText::Blocks &blocks, const QString &sentMapBlock)
{
    for (int n = 1; n <= MapText::blocks; ++n)
        if (matches(blocks[size_t(n - 1)], sentMapBlock))
            return n;
    return 0;
}

} // namespace FuelBlockFinder
