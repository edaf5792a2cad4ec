#pragma once

#include "FaultInjection.h"

namespace sim {

// How the virtual ECU presents itself, set on its command line.
struct Options
{
    char ecuType = 'A';
    int configByte = 0x41; // MAP sensor type 1, RPM range 0, bit 6 set
    bool shortScreens = false;
    Faults faults;
};

} // namespace sim
