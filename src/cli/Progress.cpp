/*
 * Draws a one-line progress bar on the error stream, only when that stream is a terminal. set()
 * redraws the line in place with a carriage return, and done() ends it with one newline and
 * freezes the bar.
 */
#include "Progress.h"

#include "ConsoleOperator.h"

#include <cstdio>

// A total below 1 becomes 1, which keeps the division in set() from dividing by zero.
Progress::Progress(const QString &label, int total)
    : m_label(label), m_total(qMax(1, total)), m_shown(ConsoleOperator::errorIsTerminal())
{
}

void Progress::set(int count)
{
    if (!m_shown || m_done)
        return;
    m_started = true;
    constexpr int width = 32;
    // Example: total 8 and count 3 give 32 × 3 / 8 = 12 '#' and 20 '.'. The count is clamped only
    // for the bar; the printed number is not.
    const int filled = width * qBound(0, count, m_total) / m_total;
    std::fprintf(stderr, "\r%-10s [%s%s] %d/%d", qPrintable(m_label),
                 QByteArray(filled, '#').constData(), QByteArray(width - filled, '.').constData(),
                 count, m_total);
    std::fflush(stderr);
}

void Progress::done()
{
    // The newline is written only if a bar was drawn, so nothing is printed when set() never ran.
    if (m_shown && m_started && !m_done)
        std::fputs("\n", stderr);
    m_done = true;
}
