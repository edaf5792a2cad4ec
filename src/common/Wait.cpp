#include "Wait.h"

#include <ctime>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// A round lasts about 25 us when nothing is ready, so 80000 rounds take about two seconds.
constexpr qint64 roundNs = 25000;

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

} // namespace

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
        if (!handled) {
#ifdef Q_OS_LINUX
            restUntil(roundStart, roundNs);
#else
            QThread::usleep(roundNs / 1000);
#endif
        }
    }
}
