#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The hand-held programmer's pages as the virtual ECU shows them: each page's screen letter,
// the key of its group, its name, how its sixteen REF values are written, and where they sit
// in the map memory.
namespace sim {

struct ProgrammerPage
{
    enum Format { None = 0, Wide, Split, Plain, Percent, Degrees };

    char letter;
    char group; // key that selects the page group
    const char *name;
    Format format;
    int row; // 16-byte row of the map memory from byte 256 on (split pages: the fuel map)

    static const std::vector<ProgrammerPage> &all();
    // The first page of the group a key selects (0 when no page has that key).
    static int groupStart(char group);
    // A memory byte as the page writes it in its REF text.
    std::string valueText(int value) const;
    // The value a cleared cell takes.
    uint8_t clearedValue() const;
    // The built-in value of REF point `index` (0-15) on a page with its own memory row.
    uint8_t builtInValue(int index) const;
};

} // namespace sim
