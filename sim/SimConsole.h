#pragma once

#include "EngineModel.h"
#include "FaultInjection.h"

#include <string>

// The virtual ECU's script commands from standard input: readings held and released, sensor
// fault bits, faults added and cleared, and pauses of the line.
namespace sim {

class SimConsole
{
public:
    SimConsole(EngineModel &engine, Faults &faults, double &pausedUntil)
        : m_engine(engine), m_faults(faults), m_pausedUntil(pausedUntil)
    {
    }

    // One command line; false when it is not a command.
    bool command(const std::string &line, double now);

private:
    EngineModel &m_engine;
    Faults &m_faults;
    double &m_pausedUntil;
};

} // namespace sim
