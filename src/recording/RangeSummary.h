#pragma once

#include <QtGlobal>

#include <limits>
#include <vector>

// The minimum, maximum and sum of any stretch of a channel's samples without walking them
// all: a pyramid of summaries, each level's node covering sixteen of the level below, so a
// stretch of a million samples takes a few hundred steps. NaN samples (no value) are left out.
// Each level keeps its minima, maxima, sums and counts in arrays of their own, so asking only
// for the extremes (as drawing does) reads a third of the memory.
class RangeSummary
{
public:
    struct Stats
    {
        float min = std::numeric_limits<float>::infinity();
        float max = -std::numeric_limits<float>::infinity();
        double sum = 0;
        qint64 count = 0;
        bool any() const { return count > 0; }
        double mean() const { return count > 0 ? sum / double(count) : 0; }
        void add(float value);
        void add(const Stats &other);
    };
    struct Extremes
    {
        float min = std::numeric_limits<float>::infinity();
        float max = -std::numeric_limits<float>::infinity();
        bool any() const { return min <= max; }
    };

    RangeSummary() = default;
    // `values` must outlive the summary and keep its buffer.
    explicit RangeSummary(const std::vector<float> &values);
    // Tied to its samples' buffer, which moves with the vector that holds it: a copy would go
    // on reading the original's samples, so there is none.
    RangeSummary(const RangeSummary &) = delete;
    RangeSummary &operator=(const RangeSummary &) = delete;
    RangeSummary(RangeSummary &&) = default;
    RangeSummary &operator=(RangeSummary &&) = default;
    // Samples [from, to).
    Stats over(qsizetype from, qsizetype to) const;
    Extremes extremes(qsizetype from, qsizetype to) const;
    // The extremes of each stretch [starts[i], starts[i + 1]), for every pixel column at once.
    std::vector<Extremes> extremesBetween(const std::vector<qsizetype> &starts) const;

private:
    static constexpr int fanOut = 16;
    struct Level
    {
        std::vector<float> min, max;
        std::vector<double> sum;
        std::vector<qint64> count;
    };
    // Brings the memory extremes(from, ...) and extremes(..., from) will read into the cache.
    void prefetch(qsizetype at) const;

    // The samples' buffer (it stays put when the vector holding it moves).
    const float *m_values = nullptr;
    qsizetype m_size = 0;
    std::vector<Level> m_levels; // level k covers fanOut^(k+1) samples a node
};
