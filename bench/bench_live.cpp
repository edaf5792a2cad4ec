// The terminal program connected to the virtual ECU, which streams at a paced line rate: the
// process's CPU time as a share of one core, the screens received and the frames shown. The
// virtual ECU runs in a process of its own, so its time is not counted.
//
//   quorvanta_bench_live [SECONDS]     (default 20 seconds a case)
// QUORVANTA_BENCH_CASE=ref|main|ref10|ref10rec|hidden runs only that case; the "rec" cases
// record the session (File > Record Session) and count the rows against the screens sent.
#include "app/ui/TerminalApp.h"
#include "common/SoundPlayer.h"
#include "common/ui/PanelBinder.h"
#include "CpuTime.h"
#include "recording/SessionRecorder.h"
#include "support/SimProcess.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

struct Case
{
    const char *key;
    const char *name;
    int baud;
    Key page;            // the page shown while measuring
    bool hidden = false; // the window hidden: reading and decoding alone
    bool record = false; // a session recording runs
};

void run(const Case &c, int seconds)
{
    SimProcess sim;
    if (!sim.start({QStringLiteral("--baud"), QString::number(c.baud)})) {
        std::printf("%s: the virtual ECU did not start\n", c.name);
        return;
    }
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    RecordingSoundPlayer sound;
    TerminalApp app(sound);
    app.startUp();
    (void)QTest::qWaitForWindowExposed(&app.window(), 5000);
    LinkSession &session = app.terminal().session();
    session.connectLink();
    QTest::qWait(500);
    session.send(c.page);
    if (c.hidden)
        app.window().hide();
    QTemporaryDir recordings;
    SessionRecorder &recorder = app.terminal().recorder();
    if (c.record) {
        recorder.setFolder(recordings.path());
        recorder.start();
    }
    QTest::qWait(1500); // the page is shown and the stream is steady
    const long long sent0 = c.record ? sim.screensSent() : 0;
    const qint64 rows0 = recorder.records();

    const ScreenReceiver &receiver = session.receiver();
    const quint64 screens0 = receiver.screensReceived();
    const quint64 frames0 = app.window().binder().framesRendered();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    const quint64 screens = receiver.screensReceived() - screens0;
    const quint64 frames = app.window().binder().framesRendered() - frames0;
    const long long sent = c.record ? sim.screensSent() - sent0 : 0;
    const qint64 rows = recorder.records() - rows0;
    std::printf("%-34s CPU %5.1f %% of one core   screens %7.1f/s (%llu)   frames %5.1f/s", c.name,
                100.0 * cpu / elapsed, double(screens) / elapsed,
                static_cast<unsigned long long>(screens), double(frames) / elapsed);
    if (c.record)
        std::printf("   recorded %lld of %lld sent", static_cast<long long>(rows), sent);
    std::printf("\n");
    recorder.stop();
    std::fflush(stdout);
    session.disconnectLink();
    QTest::qWait(100);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvanta Vyn"));
    QApplication::setOrganizationName(QStringLiteral("Quorvanta"));
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 20;
    const QByteArray only = qgetenv("QUORVANTA_BENCH_CASE");
    const Case cases[] = {
        {"ref", "REF page (fuel map), 500000 baud", 500000, Key::LoadMaps},
        {"main", "main screen, 500000 baud", 500000, Key::MainScreen},
        {"ref10", "REF page (fuel map), 5000000 baud", 5000000, Key::LoadMaps},
        {"hidden", "REF page, 500000 baud, window hidden", 500000, Key::LoadMaps, true},
        {"ref10rec", "REF page, 5000000 baud, recording", 5000000, Key::LoadMaps, false, true},
    };
    // QUORVANTA_BENCH_CASE names the cases to run, in its order ("main,ref10rec"); all when unset.
    const QList<QByteArray> chosen = only.split(',');
    if (only.isEmpty())
        for (const Case &c : cases)
            run(c, seconds);
    for (const QByteArray &key : chosen)
        for (const Case &c : cases)
            if (key == c.key)
                run(c, seconds);
    return 0;
}
