#pragma once

#include <string>
#include <string_view>
#include <vector>

// The cells of one CSV row (RFC 4180), as views: into the row itself, or where a quote was
// doubled inside a cell, into a buffer of its own (valid until the next row is split); and
// the number a cell holds. Built for rows by the million: no copy where none is needed.
class CsvCells
{
public:
    enum class Split {
        Whole,
        OpenQuote, // a quote still open at the row's end: it may go on over the next line
        Bad        // something after a closing quote
    };

    Split split(std::string_view row);
    const std::vector<std::string_view> &cells() const { return m_cells; }

    // The finite decimal number of a whole cell ("900", "-12.345", "1e-3"); false otherwise.
    static bool number(std::string_view cell, double &value)
    {
        return plainNumber(cell, value) || otherNumber(cell, value);
    }

private:
    // A plain decimal, as most cells are, read at a fraction of the general reader's cost and
    // to the same double: its digits as an exact integer over an exact power of ten is one
    // correctly rounded division. False for any other form.
    static bool plainNumber(std::string_view text, double &value)
    {
        static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const char *at = text.data();
        const char *const end = at + text.size();
        const bool negative = at < end && *at == '-';
        at += negative ? 1 : 0;
        // Up to 15 digits (a double holds them exactly) and a point.
        if (at == end || end - at > 16)
            return false;
        unsigned long long mantissa = 0;
        const char *point = nullptr;
        for (; at < end; ++at) {
            const unsigned digit = unsigned(*at) - unsigned('0');
            if (digit < 10)
                mantissa = mantissa * 10 + digit;
            else if (*at == '.' && !point)
                point = at;
            else
                return false;
        }
        const long digits = long(text.size()) - (negative ? 1 : 0) - (point ? 1 : 0);
        if (digits < 1 || digits > 15)
            return false;
        const double magnitude = double(mantissa) / powers[point ? end - point - 1 : 0];
        value = negative ? -magnitude : magnitude;
        return true;
    }
    // Any other form ("1e-3"), by the general reader.
    static bool otherNumber(std::string_view cell, double &value);

    std::vector<std::string_view> m_cells;
    std::string m_unquoted;
};
