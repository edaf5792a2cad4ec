// Back after a replug: the terminal (its core, on the real serial port) against the virtual ECU
// at 19200 baud behind a link, reconnecting on. Ten times the ECU's cable is pulled and plugged
// in again; each time, from the moment the simulator's announcement of the new device is read
// to the first screen decoded on it, against the one second a tuner is promised. Then the cost
// of the watch: the CPU this process uses in five seconds of waiting for an adapter that does
// not come, and the cost of one look at the devices present.
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/Wait.h"
#include "CpuTime.h"
#include "link/AdapterWatch.h"
#include "link/QtSerialLine.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int replugs = 10;

struct Replugged
{
    QTemporaryDir dir;
    QString link = dir.filePath(QStringLiteral("ttyUSB0"));
    SimProcess sim;
    QtSerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    Terminal terminal{line, op, clock};
    int screens = 0;

    bool start()
    {
        if (!sim.start({"--baud", "19200", "--link", link}))
            return false;
        qputenv("QUORVANTA_COM1", link.toLocal8Bit());
        terminal.start();
        LinkSession &session = terminal.session();
        session.setReconnectChoice({true, 60});
        QObject::connect(&session, &LinkSession::screenDisplayed, [this] { ++screens; });
        session.connectLink();
        return waitUntil([&] { return screens > 0; }, 0).met;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2 - 1] / 2 + values[values.size() / 2] / 2;
}

void backWithinASecond(Replugged &r)
{
    LinkSession &session = r.terminal.session();
    std::vector<double> ms;
    for (int i = 0; i < replugs; ++i) {
        r.sim.command(QStringLiteral("unplug 0.3"));
        if (!waitUntil([&] { return session.reconnecting(); }, 0).met)
            return;
        // The announcement, read as it comes (the terminal's events wait meanwhile, as a
        // busy terminal's would).
        if (!r.sim.waitForNewDevice()) {
            std::printf("replug %d: no new device\n", i + 1);
            return;
        }
        QElapsedTimer since;
        since.start();
        const int before = r.screens;
        const bool back =
            waitUntil([&] { return r.screens > before && session.reconnects() == i + 1; }, 0).met;
        if (!back) {
            std::printf("replug %d: not back\n", i + 1);
            return;
        }
        ms.push_back(double(since.nsecsElapsed()) / 1e6);
    }
    const auto [least, most] = std::minmax_element(ms.begin(), ms.end());
    const double middle = median(ms);
    std::printf("replug to the first decoded screen, median of %d: %.1f ms (least %.1f, most "
                "%.1f); ratio to the 1 s promised %.3f\n",
                replugs, middle, *least, *most, middle / 1000.0);
}

void watchCost(Replugged &r)
{
    LinkSession &session = r.terminal.session();
    r.sim.command(QStringLiteral("unplug 600"));
    if (!waitUntil([&] { return session.reconnecting(); }, 0).met)
        return;
    constexpr int seconds = 5;
    const double cpuBefore = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("waiting %d s for an adapter that does not come: %.3f s of CPU (%.2f %% of one "
                "core)\n",
                seconds, cpu, 100.0 * cpu / seconds);

    AdapterWatch &watch = session.adapterWatch();
    constexpr int looks = 200;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < looks; ++i)
        watch.look();
    std::printf("one look at the devices present: %.3f ms\n",
                double(clock.nsecsElapsed()) / 1e6 / looks);
    session.stopReconnecting();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Replugged r;
    if (!r.start()) {
        std::printf("reconnect: the virtual ECU did not start\n");
        return 1;
    }
    backWithinASecond(r);
    watchCost(r);
    return 0;
}
