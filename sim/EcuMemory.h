#pragma once

#include <cstdint>
#include <vector>

// The virtual ECU's memories: the 2048-byte map memory (block 1, the fuel map, first) and the
// 32 KiB flash, with plausible built-in contents. `changed` is set whenever an edit or a burn
// changed the map memory; whoever keeps the memory in a file saves it and clears the flag.
namespace sim {

struct EcuMemory
{
    static constexpr int mapBytes = 2048;
    static constexpr int flashBytes = 32 * 1024;

    EcuMemory();

    std::vector<uint8_t> map;
    std::vector<uint8_t> flash;
    bool changed = false;
    int erases = 0; // times the map memory was erased (193 then 195)
};

} // namespace sim
