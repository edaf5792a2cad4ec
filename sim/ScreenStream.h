#pragma once

#include "EcuMemory.h"
#include "EcuOptions.h"
#include "EngineModel.h"
#include "ProgrammerDisplay.h"

#include <cstdint>
#include <random>
#include <string>

// The virtual ECU's screen mode: while streaming, one screen after another, each written
// from the programmer's display and the engine's readings; a map block or the ECU log in
// place of the REF text when a key asked for one; and the pause of a save after an edit, in
// which the ECU stops right after " Saving" and sends the rest of the screen when it is done.
namespace sim {

class ScreenStream
{
public:
    ScreenStream(const Options &options, EcuMemory &memory, EngineModel &engine,
                 std::mt19937 &random)
        : m_options(options), m_memory(memory), m_engine(engine), m_random(random)
    {
    }

    // A key of screen mode other than those that switch the stream or the mode.
    void key(uint8_t key, double now);
    void start() { m_streaming = true; }
    // Stops the stream and drops the rest of a screen held back by a save.
    void stop();
    bool streaming() const { return m_streaming; }

    // The bytes that are due now: the rest of a screen after a save, or a new screen while
    // streaming; empty when nothing is.
    std::string next(double now);
    // The text characters of the screen that would be sent now.
    std::string screenText(double now);

private:
    std::string buildScreen(double now);
    std::string mapBlockText() const;
    std::string ecuLogText();

    const Options &m_options;
    EcuMemory &m_memory;
    EngineModel &m_engine;
    std::mt19937 &m_random;
    ProgrammerDisplay m_display{m_memory};

    bool m_streaming = false;
    double m_savingUntil = -1;
    double m_dataLogUntil = -1;
    char m_pendingTable = 0; // 'z' or 'Z' when a map block screen is due
    bool m_logDue = false;
    std::string m_afterSaving; // the rest of a screen the ECU stopped in while saving
};

} // namespace sim
