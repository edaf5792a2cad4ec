#pragma once

#include "EcuMemory.h"
#include "EcuOptions.h"
#include "EngineModel.h"
#include "ScreenStream.h"
#include "SimConsole.h"
#include "TransferProtocol.h"

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The virtual ECU's behaviour without any I/O: bytes received go in through receive(), bytes
// to send come out of nextOutput(); the caller paces them onto the line. Time is passed in
// seconds so the moving engine and the busy words follow the wall clock. It switches between
// screen mode (ScreenStream) and transfer mode (TransferProtocol) and holds what both share:
// the memories, the moving engine, one random source and the bytes waiting to go out.
namespace sim {

class EcuModel
{
public:
    static constexpr int mapBytes = EcuMemory::mapBytes;
    static constexpr int flashBytes = EcuMemory::flashBytes;

    explicit EcuModel(Options options) : m_options(std::move(options)) {}
    EcuModel(const EcuModel &) = delete;
    EcuModel &operator=(const EcuModel &) = delete;

    Options &options() { return m_options; }
    std::vector<uint8_t> &mapMemory() { return m_memory.map; }
    std::vector<uint8_t> &flashMemory() { return m_memory.flash; }
    VirtualEngine &engine() { return m_engine.engine(); }
    // True once after an edit or a burn changed the map memory (the caller saves it).
    bool takeMemoryChange() { return std::exchange(m_memory.changed, false); }

    // One byte from the terminal.
    void receive(uint8_t byte, double now);
    // Up to maxBytes bytes ready to go out now (while streaming, a new screen is produced
    // whenever the previous one has gone out).
    std::string nextOutput(double now, size_t maxBytes);
    // An answer of transfer mode waits to be sent (it is due as soon as the line allows).
    bool answerPending() const { return m_transferMode && !m_queue.empty(); }
    // A new line was plugged in: the rest of a screen cut off with the old one is dropped
    // (the stream goes on with the next screen).
    void linePlugged()
    {
        if (!m_transferMode)
            m_queue.clear();
    }
    bool streaming() const { return m_screens.streaming(); }
    bool transferMode() const { return m_transferMode; }
    // In transfer mode, the next byte received is taken as a command.
    bool takesCommand() const { return m_transferMode && m_transfer.expectsCommand(); }
    int erases() const { return m_memory.erases; }
    // Nothing goes out before this time (a pause, a slow answer).
    double pausedUntil() const { return m_pausedUntil; }

    // Script commands from standard input; false when unknown.
    bool command(const std::string &line, double now) { return m_console.command(line, now); }

    // The text characters of the screen that would be sent now (for tests and the README).
    std::string screenText(double now) { return m_screens.screenText(now); }

private:
    Options m_options;
    EcuMemory m_memory;
    std::mt19937 m_random{12345};
    EngineModel m_engine;
    ScreenStream m_screens{m_options, m_memory, m_engine, m_random};
    TransferProtocol m_transfer{m_options.faults, m_memory};
    double m_pausedUntil = 0.0; // no output before this ("pause S", slow answers)
    SimConsole m_console{m_engine, m_options.faults, m_pausedUntil};

    bool m_transferMode = false;
    std::string m_queue;
    long m_transferSent = 0;     // bytes sent in transfer mode, for the line's faults
    long m_transferReceived = 0; // bytes received in transfer mode
};

} // namespace sim
