/*
 * Splits a CSV row into cell views in one left-to-right pass. A quoted cell without doubled quotes
 * is viewed inside the row. One with doubled quotes is rebuilt in m_unquoted, with each pair
 * turned into a single quote. An unquoted cell runs to the next comma. The returned Split says
 * whether the row ended cleanly, inside an open quote, or with text after a closing quote.
 */
#include "CsvCells.h"

CsvCells::Split CsvCells::split(std::string_view row)
{
    m_cells.clear();
    m_unquoted.clear();
    // Unquoted text is never longer than the row, so the appends below stay within this capacity.
    m_unquoted.reserve(row.size()); // views into it stay valid while the row is split
    size_t at = 0;
    for (;;) {
        if (at < row.size() && row[at] == '"') {
            ++at;
            const size_t start = at;
            size_t quote = row.find('"', at);
            if (quote == std::string_view::npos)
                return Split::OpenQuote;
            // Example: for the cell "a""b" the loop appends a, then a quote, then b, and the cell
            // becomes a"b.
            if (quote + 1 < row.size() && row[quote + 1] == '"') {
                // A doubled quote inside: the cell undone into the buffer.
                const size_t from = m_unquoted.size();
                for (;;) {
                    m_unquoted.append(row.substr(at, quote - at));
                    if (quote + 1 < row.size() && row[quote + 1] == '"') {
                        m_unquoted += '"';
                        at = quote + 2;
                        quote = row.find('"', at);
                        if (quote == std::string_view::npos)
                            return Split::OpenQuote;
                        continue;
                    }
                    break;
                }
                m_cells.emplace_back(m_unquoted.data() + from, m_unquoted.size() - from);
            } else {
                m_cells.push_back(row.substr(start, quote - start));
            }
            at = quote + 1;
            if (at == row.size())
                return Split::Whole;
            if (row[at] != ',')
                return Split::Bad;
            ++at;
            continue;
        }
        // Cells are short: a plain walk to the comma beats a search call.
        size_t comma = at;
        while (comma < row.size() && row[comma] != ',')
            ++comma;
        m_cells.push_back(row.substr(at, comma - at));
        // A trailing comma makes the next pass add one empty cell: a, splits into a and an empty
        // cell.
        if (comma == row.size())
            return Split::Whole;
        at = comma + 1;
    }
}
