/*
 * Builds and queries a sixteen-way pyramid over a channel's samples. The constructor summarises
 * the samples into the first level, skipping NaN, then builds each further level from the one
 * below until a level has a single node. over and extremes walk a query upward. At each level the
 * ends not aligned to a node boundary are read one at a time, and the aligned middle is divided by
 * sixteen and carried up a level. At the top, whatever remains is read directly. extremesBetween
 * queries many adjacent stretches and prefetches their ends a few stretches ahead.
 */
#include "RangeSummary.h"

#include <algorithm>
#include <cmath>

void RangeSummary::Stats::add(float value)
{
    // NaN samples are skipped so that count, and with it mean(), covers only real values.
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
    qsizetype size = m_size;
    // Example: 1000 samples give levels of 63, 4 and 1 nodes. A channel of zero or one sample gets
    // no levels.
    while (size > 1) {
        const qsizetype nodes = (size + fanOut - 1) / fanOut;
        // Reserved, not sized: each node is written once, not zeroed first.
        Level level;
        level.min.reserve(size_t(nodes));
        level.max.reserve(size_t(nodes));
        level.sum.reserve(size_t(nodes));
        level.count.reserve(size_t(nodes));
        const Level *below = m_levels.empty() ? nullptr : &m_levels.back();
        for (qsizetype node = 0; node < nodes; ++node) {
            const qsizetype begin = node * fanOut, end = std::min(begin + fanOut, size);
            float min = std::numeric_limits<float>::infinity();
            float max = -std::numeric_limits<float>::infinity();
            double sum = 0;
            qint64 count = 0;
            // A node whose samples are all NaN keeps infinite min and max and a count of 0.
            // Combining it further up then changes nothing.
            if (!below) {
                for (qsizetype i = begin; i < end; ++i) {
                    const float v = m_values[i];
                    if (std::isnan(v))
                        continue;
                    min = std::min(min, v);
                    max = std::max(max, v);
                    sum += v;
                    ++count;
                }
            } else {
                for (qsizetype i = begin; i < end; ++i) {
                    min = std::min(min, below->min[size_t(i)]);
                    max = std::max(max, below->max[size_t(i)]);
                    sum += below->sum[size_t(i)];
                    count += below->count[size_t(i)];
                }
            }
            level.min.push_back(min);
            level.max.push_back(max);
            level.sum.push_back(sum);
            level.count.push_back(count);
        }
        m_levels.push_back(std::move(level));
        size = nodes;
    }
}

RangeSummary::Stats RangeSummary::over(qsizetype from, qsizetype to) const
{
    Stats stats;
    // A default-constructed summary has no samples and returns empty stats.
    if (!m_values)
        return stats;
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, m_size);
    // Level -1 is the samples themselves; at each level the unaligned ends are taken one by
    // one and the aligned middle goes up a level.
    for (int level = -1; from < to; ++level) {
        const auto take = [&](qsizetype i) {
            if (level < 0) {
                stats.add(m_values[i]);
            } else {
                const Level &l = m_levels[size_t(level)];
                stats.add(
                    {l.min[size_t(i)], l.max[size_t(i)], l.sum[size_t(i)], l.count[size_t(i)]});
            }
        };
        // At the top level, or at the samples when there are no levels, the rest of the range is
        // read one entry at a time.
        if (level + 1 >= int(m_levels.size())) {
            for (qsizetype i = from; i < to; ++i)
                take(i);
            break;
        }
        // Example: from 5, to 40 takes samples 5..15 here and 32..39 below. From 1, to 2 then
        // reads node 1 of level 0, which covers samples 16..31.
        while (from < to && from % fanOut != 0)
            take(from++);
        // The `from < to` test stops a range inside one block, such as 3..7, from being read
        // twice. The whole range is taken above and the level ends with from and to both 0.
        while (from < to && to % fanOut != 0)
            take(--to);
        from /= fanOut;
        to /= fanOut;
    }
    return stats;
}

RangeSummary::Extremes RangeSummary::extremes(qsizetype from, qsizetype to) const
{
    Extremes e;
    if (!m_values)
        return e;
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, m_size);
    // As over(); a NaN sample compares false both ways and so is left out.
    const auto takeRange = [&e](const float *min, const float *max, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            // Written as comparisons so that a NaN sample, for which both tests are false, changes
            // neither extreme.
            e.min = min[i] < e.min ? min[i] : e.min;
            e.max = max[i] > e.max ? max[i] : e.max;
        }
    };
    for (int level = -1; from < to; ++level) {
        const float *min = level < 0 ? m_values : m_levels[size_t(level)].min.data();
        const float *max = level < 0 ? m_values : m_levels[size_t(level)].max.data();
        if (level + 1 >= int(m_levels.size())) {
            takeRange(min, max, from, to);
            break;
        }
        // Capping at `to` keeps a short range from being aligned past its end. Example: from 3, to
        // 7 gives aligned 7 and 7, so samples 3..6 are read and nothing is carried up.
        const qsizetype alignedFrom = std::min((from + fanOut - 1) / fanOut * fanOut, to);
        const qsizetype alignedTo = std::max(to / fanOut * fanOut, alignedFrom);
        takeRange(min, max, from, alignedFrom);
        takeRange(min, max, alignedTo, to);
        from = alignedFrom / fanOut;
        to = alignedTo / fanOut;
    }
    return e;
}

void RangeSummary::prefetch(qsizetype at) const
{
    if (!m_values || at < 0 || at >= m_size)
        return;
    // The block of sixteen around `at` on each level (two cache lines at most).
    const auto block = [](const float *values, qsizetype at) {
        // __builtin_prefetch is a GCC and Clang hint only, and it has no effect on the results.
        __builtin_prefetch(values + at / fanOut * fanOut);
        __builtin_prefetch(values + at / fanOut * fanOut + fanOut - 1);
    };
    block(m_values, std::min(at, m_size - 1));
    for (const Level &level : m_levels) {
        at /= fanOut;
        // Only the min and max arrays are prefetched, since extremes reads no sums or counts.
        block(level.min.data(), std::min(at, qsizetype(level.min.size()) - 1));
        block(level.max.data(), std::min(at, qsizetype(level.max.size()) - 1));
    }
}

std::vector<RangeSummary::Extremes>
RangeSummary::extremesBetween(const std::vector<qsizetype> &starts) const
{
    // n starts give n - 1 stretches, and an empty `starts` gives none.
    std::vector<Extremes> out(starts.empty() ? 0 : starts.size() - 1);
    // The stretches' ends lie far apart in a long recording: each read would wait on the
    // memory in turn, so the ends a few stretches ahead are asked for early.
    constexpr size_t ahead = 8;
    // The first `ahead` starts are prefetched up front, and the loop then keeps the same distance
    // ahead.
    for (size_t i = 0; i < std::min(ahead, starts.size()); ++i)
        prefetch(starts[i]);
    for (size_t i = 0; i < out.size(); ++i) {
        if (i + ahead < starts.size())
            prefetch(starts[i + ahead]);
        // An empty stretch keeps the default Extremes, whose any() is false.
        if (starts[i + 1] > starts[i])
            out[i] = extremes(starts[i], starts[i + 1]);
    }
    return out;
}
