#pragma once

#include "EcuMemory.h"
#include "FaultInjection.h"

#include <cstdint>
#include <map>
#include <string>

// The virtual ECU's transfer mode: identity, map blocks and flash pages with checksums, the
// RAM block, erase and burn with per-byte echo, the setup screens of the screen capture, and
// the faults asked for on the way. Each byte received may add an answer to the output.
namespace sim {

class TransferProtocol
{
public:
    TransferProtocol(const Faults &faults, EcuMemory &memory) : m_faults(faults), m_memory(memory)
    {
    }

    // Transfer mode begins: the next byte is a command.
    void begin() { m_expect = Expect::Command; }
    // The next byte is taken as a command (not a block's data, a parameter or a raw byte).
    bool expectsCommand() const { return m_expect == Expect::Command; }
    // One byte from the terminal; its answer, if any, is appended to `out`. False when the
    // byte ends transfer mode (252).
    bool receive(uint8_t byte, std::string &out);

private:
    void command(int command, std::string &out);
    // Counts the command and tells whether the faults drop its answer.
    bool dropThis(int command);
    void answer(int command, const std::string &bytes, std::string &out) const;
    void echo(int command, std::string &out) const;
    std::string block(const uint8_t *data, int size, int command, bool badSum) const;
    std::string identity() const;
    std::string setupScreenAnswer() const;

    const Faults &m_faults;
    EcuMemory &m_memory;
    enum class Expect { Command, Parameter, Data, Raw } m_expect = Expect::Command;
    int m_parametersLeft = 0;
    int m_flashPage = 0;
    int m_writeBlock = 0;
    int m_writeIndex = 0;
    int m_rawLeft = 0;
    bool m_afterC1 = false;
    std::map<int, int> m_commandCount;
    int m_capturePage = 1;
    int m_captureScreen = 1;
};

} // namespace sim
