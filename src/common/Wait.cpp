#include "Wait.h"

#include <ctime>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

constexpr qint64 roundNs = WaitPacing::roundNs;

#ifdef Q_OS_LINUX
timespec monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

qint64 nanosecondsSince(const timespec &from)
{
    const timespec now = monotonicNow();
    return qint64(now.tv_sec - from.tv_sec) * 1000000000 + (now.tv_nsec - from.tv_nsec);
}

// Rests until `span` has passed since `from`, in the shortest sleeps the kernel offers: a
// virtual machine can take 30 us for a sleep of 1 us, a bare machine 5 us.
void restUntil(const timespec &from, qint64 span)
{
    // The kernel's default timer slack of 50 us would make every round three times as long.
    static const bool slackSet = prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0) == 0;
    Q_UNUSED(slackSet);
    const timespec shortest{0, 1000};
    do {
        nanosleep(&shortest, nullptr);
    } while (nanosecondsSince(from) < span);
}
#endif

WaitPacing *pacing = nullptr;

} // namespace

void setWaitPacing(WaitPacing *newPacing)
{
    pacing = newPacing;
}

qint64 waitClockNs()
{
    if (pacing)
        return pacing->nowNs();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}

WaitResult waitUntil(const std::function<bool()> &condition, int maxRounds)
{
    WaitResult result;
    for (;;) {
#ifdef Q_OS_LINUX
        const timespec roundStart = monotonicNow();
#endif
        bool handled = false;
        if (auto *dispatcher = QAbstractEventDispatcher::instance())
            handled = dispatcher->processEvents(QEventLoop::AllEvents);
        ++result.rounds;
        if (condition()) {
            result.met = true;
            return result;
        }
        if (maxRounds > 0 && result.rounds >= maxRounds)
            return result;
        if (pacing) {
            // Simulated time passes in every round: one round's length after a busy one, and
            // after an idle one of a wait with a limit as many rounds as pass before anything
            // can happen (the last of them tests the condition again). A wait without a limit
            // ends by the clock (a quiet line, a deadline): its rounds pass one at a time.
            const int left = maxRounds > 0 && !handled ? maxRounds - result.rounds : 1;
            result.rounds += qBound(1, pacing->idle(left), left) - 1;
            continue;
        }
        if (handled)
            continue;
#ifdef Q_OS_LINUX
        restUntil(roundStart, roundNs);
#else
        QThread::usleep(roundNs / 1000);
#endif
    }
}
