#pragma once

#include <QtGlobal>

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

// How the waits pass the time. The real pacing rests a round's length (about 25 us) after a
// round in which nothing happened, and measures time by the monotonic clock. A test that runs
// the terminal against a simulated ECU in simulated time installs its own, so that hundreds of
// transfers with their time-outs run in seconds and every one replays exactly.
class WaitPacing
{
public:
    static constexpr qint64 roundNs = 25000;

    virtual ~WaitPacing() = default;
    // The clock every wait that measures time reads (quiet lines, deadlines), in nanoseconds.
    virtual qint64 nowNs() const = 0;
    // A round has ended without its condition: let up to `rounds` rounds pass (at least one)
    // and say how many did. A round that handled events is given one; passing more at a time
    // is only sound when nothing can become ready before the last of them.
    virtual int idle(int rounds) = 0;
};

// The pacing the waits use from now on; nullptr puts the real one back.
void setWaitPacing(WaitPacing *pacing);
// The waits' clock in nanoseconds (monotonic; simulated under a test's pacing).
qint64 waitClockNs();
