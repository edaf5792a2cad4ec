/*
 * Gives the virtual ECU's memories their starting contents: a fuel map, the built-in rows of the
 * programmer pages, and flash filled from a fixed seed, so every run starts alike.
 */
#include "EcuMemory.h"

#include "ProgrammerPages.h"

#include <algorithm>

namespace sim {

EcuMemory::EcuMemory()
{
    map.assign(mapBytes, 0);
    // A plausible fuel map: richer with load and speed (value = byte / 20 ms).
    for (int r = 0; r < 16; ++r)
        for (int l = 0; l < 16; ++l)
            map[size_t(r * 16 + l)] = uint8_t(std::clamp(18 + l * 9 + r * 3, 1, 250));
    for (const ProgrammerPage &p : ProgrammerPage::all()) {
        // None and Split pages write nothing here; each other page fills 16 bytes at 256 + row *
        // 16.
        if (p.format == ProgrammerPage::None || p.format == ProgrammerPage::Split)
            continue;
        for (int i = 0; i < 16; ++i)
            map[size_t(256 + p.row * 16 + i)] = p.builtInValue(i);
    }
    flash.resize(flashBytes);
    uint32_t x = 0x2F6E2B1;
    for (auto &b : flash) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
}

} // namespace sim
