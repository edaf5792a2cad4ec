/*
 * Holds the fixed table of programmer pages and turns memory bytes into the text each page format
 * shows, plus the bytes a cleared or built-in point takes.
 */
#include "ProgrammerPages.h"

#include "SimText.h"

#include <algorithm>

namespace sim {

using namespace text;

const std::vector<ProgrammerPage> &ProgrammerPage::all()
{
    // letter, group key, name (5 characters), REF format, memory row (16 bytes from 256 on)
    static const std::vector<ProgrammerPage> pages = {
        {'M', 'M', "Main ", None, 0},     {'D', 'd', "Data ", None, 0},
        {'T', 't', "Fuel ", Split, 0},    {'i', 'i', "IgnRP", Degrees, 0},
        {'m', 'i', "IgnLd", Degrees, 1},  {'g', 'i', "IgnR2", Degrees, 2},
        {'d', 'i', "IgnTP", Degrees, 3},  {'R', 'f', "RPMwo", Percent, 4},
        {'r', 'f', "RPMcr", Percent, 5},  {'c', 'f', "LoadC", Percent, 6},
        {'A', 'a', "Pump ", Percent, 7},  {'a', 'a', "PumpD", Degrees, 8},
        {'W', 'w', "WarmU", Percent, 9},  {'C', 'w', "Cold ", Percent, 10},
        {'w', 'w', "IgnWT", Degrees, 11}, {'U', 'w', "Crank", Plain, 12},
        {'X', 'x', "AuxO ", Wide, 13},    {'B', 'x', "BstA ", Plain, 14},
        {'b', 'x', "BstB ", Plain, 15},   {'O', 'o', "Optn ", Wide, 16},
        {'P', 'o', "Prog ", Wide, 17},    {'S', 's', "Setup", Wide, 18},
        {'I', 'e', "ECUio", Wide, 19},    {'J', 'e', "Dwell", Plain, 20},
    };
    // The table is built on the first call and kept; each group's pages sit next to each other,
    // which page stepping within a group relies on.
    return pages;
}

int ProgrammerPage::groupStart(char group)
{
    for (size_t i = 0; i < all().size(); ++i)
        if (all()[i].group == group)
            return int(i);
    // Index 0, the main page, is the fallback for a key that no page has.
    return 0;
}

std::string ProgrammerPage::valueText(int v) const
{
    // Split shows the byte times 5 in four digits (25 gives " 0125"); Plain shows byte/20 (30
    // gives "01.50"); Percent shows byte-100, held at -99 so 0 reads "-99"; Degrees shows byte-64.
    switch (format) {
    case Wide:
        return printfInt("%6d", v);
    case Split:
        if (v == 0)
            return "=0000";
        return printfInt(" %04d", v * 5);
    case Plain:
        return printf2("%05.2f", v / 20.0);
    case Percent:
        return printfInt("%3d", std::clamp(v - 100, -99, 999));
    case Degrees:
        return printfInt("%3d", v - 64);
    default:
        return {};
    }
}

uint8_t ProgrammerPage::clearedValue() const
{
    // These are the bytes each format writes as zero: 64 for Degrees and 100 for Percent.
    return format == Degrees ? 64 : format == Percent ? 100 : 0;
}

uint8_t ProgrammerPage::builtInValue(int i) const
{
    // Across points 0-15, Degrees runs from 10 to 40 and Percent from 40 down to -35, Plain from
    // 01.00 to 05.50; other formats take (row*16+i) mod 200.
    switch (format) {
    case Degrees:
        return uint8_t(64 + 10 + i * 2);
    case Percent:
        return uint8_t(100 + 40 - i * 5);
    case Plain:
        return uint8_t(20 + i * 6);
    default:
        return uint8_t((row * 16 + i) % 200);
    }
}

} // namespace sim
