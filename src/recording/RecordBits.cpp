/*
 * Keeps one bit per record in 64-bit words; set and test ignore records outside [0, size), and
 * next scans a range a whole word at a time.
 */
#include "RecordBits.h"

#include <algorithm>
#include <bit>

void RecordBits::reset(qsizetype records)
{
    m_size = std::max<qsizetype>(records, 0);
    // Rounds up: 65 records need 2 words.
    m_words.assign(size_t((m_size + 63) / 64), 0);
}

void RecordBits::set(qsizetype record)
{
    if (record >= 0 && record < m_size)
        m_words[size_t(record / 64)] |= quint64(1) << (record % 64);
}

bool RecordBits::test(qsizetype record) const
{
    return record >= 0 && record < m_size &&
           (m_words[size_t(record / 64)] >> (record % 64) & 1) != 0;
}

qsizetype RecordBits::next(qsizetype from, qsizetype to) const
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, m_size);
    while (from < to) {
        // The bits from `from` on in its word.
        const quint64 word = m_words[size_t(from / 64)] >> (from % 64);
        if (word != 0) {
            const qsizetype found = from + std::countr_zero(word);
            // A set bit at or past `to` in this word means none in range.
            return found < to ? found : -1;
        }
        // From 70, this moves on to 128.
        from = (from / 64 + 1) * 64;
    }
    return -1;
}
