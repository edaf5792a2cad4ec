#include "RangeSummary.h"

#include <algorithm>
#include <cmath>

void RangeSummary::Stats::add(float value)
{
    if (std::isnan(value))
        return;
    min = std::min(min, value);
    max = std::max(max, value);
    sum += value;
    ++count;
}

void RangeSummary::Stats::add(const Stats &other)
{
    if (!other.any())
        return;
    min = std::min(min, other.min);
    max = std::max(max, other.max);
    sum += other.sum;
    count += other.count;
}

RangeSummary::RangeSummary(const std::vector<float> &values)
    : m_values(values.data()), m_size(qsizetype(values.size()))
{
    qsizetype size = qsizetype(values.size());
    while (size > 1) {
        const qsizetype nodes = (size + fanOut - 1) / fanOut;
        std::vector<Stats> level(static_cast<size_t>(nodes));
        for (qsizetype i = 0; i < size; ++i) {
            if (m_levels.empty())
                level[size_t(i / fanOut)].add(values[size_t(i)]);
            else
                level[size_t(i / fanOut)].add(m_levels.back()[size_t(i)]);
        }
        m_levels.push_back(std::move(level));
        size = nodes;
    }
}

RangeSummary::Stats RangeSummary::over(qsizetype from, qsizetype to) const
{
    Stats stats;
    if (!m_values)
        return stats;
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, m_size);
    // Level -1 is the samples themselves; at each level the unaligned ends are taken one by
    // one and the aligned middle goes up a level.
    for (int level = -1; from < to; ++level) {
        const auto take = [&](qsizetype i) {
            if (level < 0)
                stats.add(m_values[i]);
            else
                stats.add(m_levels[size_t(level)][size_t(i)]);
        };
        if (level + 1 >= int(m_levels.size())) {
            for (qsizetype i = from; i < to; ++i)
                take(i);
            break;
        }
        while (from < to && from % fanOut != 0)
            take(from++);
        while (from < to && to % fanOut != 0)
            take(--to);
        from /= fanOut;
        to /= fanOut;
    }
    return stats;
}
