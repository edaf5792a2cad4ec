#pragma once

#include <functional>

// The one message-pumping wait. Each round processes pending events once, then tests the
// condition; when no event was ready the round sleeps a few microseconds so a long wait costs
// no CPU. Rounds are counted exactly; 80000 rounds last about one to three seconds.
struct WaitResult
{
    bool met = false; // the condition held when the wait ended
    int rounds = 0;   // rounds run, at most maxRounds
};

// Waits until condition() holds or maxRounds rounds have run (maxRounds <= 0: no limit).
WaitResult waitUntil(const std::function<bool()> &condition, int maxRounds);
