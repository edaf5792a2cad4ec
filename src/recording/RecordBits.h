#pragma once

#include <QtGlobal>

#include <vector>

// One bit a record (where a status word changes, where the stream of screens stopped), with
// the questions drawing asks of a stretch of records: is any of them marked, which is the
// first. A million records take 125 kB, and a stretch of them is read 64 records a step.
class RecordBits
{
public:
    // `records` bits, all clear.
    void reset(qsizetype records);
    void set(qsizetype record);
    bool test(qsizetype record) const;
    qsizetype size() const { return m_size; }
    // The first marked record of [from, to), or -1.
    qsizetype next(qsizetype from, qsizetype to) const;
    bool any(qsizetype from, qsizetype to) const { return next(from, to) >= 0; }

private:
    std::vector<quint64> m_words;
    qsizetype m_size = 0;
};
