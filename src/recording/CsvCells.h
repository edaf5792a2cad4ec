#pragma once

#include <string>
#include <string_view>
#include <vector>

// The cells of one CSV row (RFC 4180), as views: into the row itself, or where a quote was
// doubled inside a cell, into a buffer of its own (valid until the next row is split). Built for
// rows by the million: no copy where none is needed.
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

private:
    std::vector<std::string_view> m_cells;
    std::string m_unquoted;
};
