// The soak: the virtual ECU streams unpaced (as fast as the terminal reads) through the real
// serial line into the core's whole per-screen chain for a time-compressed hour of screens.
// Reports the memory at the start and at the end, and the screens lost.
//
//   quorvanta_bench_soak [SCREENS]     (default 2,000,000)
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/Wait.h"
#include "link/QtSerialLine.h"
#include "support/SimProcess.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {

// Resident memory of this process in kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const long long target = argc > 1 ? atoll(argv[1]) : 2000000;
    SimProcess sim;
    if (!sim.start({"--baud", "0"})) {
        std::printf("soak: the virtual ECU did not start\n");
        return 1;
    }
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    QtSerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    Terminal terminal(line, op, clock);
    terminal.start();
    terminal.live().setWindowActive(true); // labels and dials too
    terminal.session().connectLink();
    terminal.session().send(Key::LoadMaps); // the fuel map: REF text with every screen
    const ScreenReceiver &receiver = terminal.session().receiver();
    const auto pumpUntil = [&](long long screens) {
        waitUntil([&] { return receiver.screensReceived() >= quint64(screens) || !line.isOpen(); },
                  0);
    };
    pumpUntil(20000); // warmed up: caches, pools, the first allocations
    const long before = residentKb();
    QElapsedTimer wall;
    wall.start();
    const quint64 received0 = receiver.screensReceived();
    pumpUntil(20000 + target);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const long after = residentKb();
    // The ECU stops sending; what is still on the line is read; then both sides count.
    sim.command(QStringLiteral("pause 30"));
    for (quint64 last = 0; last != receiver.screensReceived();) {
        last = receiver.screensReceived();
        waitUntil([] { return false; }, 20000);
    }
    const long long sent = sim.screensSent();
    const quint64 received = receiver.screensReceived();
    std::printf("soak: %llu screens in %.0f s (%.0f a second, %.1f hours at the 500000-baud "
                "line rate); memory %ld kB at the start, %ld kB at the end (growth %ld kB); "
                "screens sent %lld, received whole %llu, lost %lld; receive errors shown %lld\n",
                static_cast<unsigned long long>(received - received0), seconds,
                double(received - received0) / seconds,
                double(received - received0) / 290.0 / 3600.0, before, after, after - before, sent,
                static_cast<unsigned long long>(received), sent - qint64(received),
                static_cast<long long>(op.messages().size()));
    return 0;
}
