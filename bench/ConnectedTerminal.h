#pragma once

#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "link/MemorySerialLine.h"

// A terminal connected on an in-memory line, its timers stopped, ready to be fed screens.
struct ConnectedTerminal
{
    MemorySerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    Terminal terminal{line, op, clock};

    ConnectedTerminal() { terminal.start(); }
    // Connects; call after a window (if any) is bound, as the program does.
    void connect()
    {
        terminal.session().connectLink();
        terminal.session().statusTimer().stop();
    }
};
