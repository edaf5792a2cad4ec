// The terminal program connected to the virtual ECU, which streams at a paced line rate: the
// process's CPU time as a share of one core, the CPU time and the memory allocations per screen
// received, the screens received and the frames shown. The virtual ECU runs in a process of its
// own, so its time is not counted. Every case runs several times with a new terminal and ECU;
// the figures are the medians of the runs (the spread in brackets).
//
//   quorvanta_bench_live [SECONDS] [RUNS]     (default 10 seconds a run, 5 runs a case)
// QUORVANTA_BENCH_CASE names the cases to run, in its order ("main,ref10rec"), a case named
// again runs again; all when unset: ref, main, ref10, hidden, ref10rec. The "rec" cases record
// the session (File > Record Session) and count the rows against the screens sent.
//
// A message box the terminal opens (a receive error, a lost line) would wait for a click that
// never comes: the benchmark closes it and says so, since a run with one is not a quiet one.
#include "app/ui/TerminalApp.h"
#include "common/SoundPlayer.h"
#include "common/ui/PanelBinder.h"
#include "CpuTime.h"
#include "recording/SessionRecorder.h"
#include "support/SimProcess.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <vector>

// Every allocation of the process is counted (glibc's allocator does the work).
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *pointer, size_t size);
namespace {
std::atomic<unsigned long long> allocations{0};
} // namespace
extern "C" void *malloc(size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *pointer, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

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

struct Run
{
    double cpuPercent = 0;
    double usPerScreen = 0;
    double allocationsPerScreen = 0;
    double screensPerSecond = 0;
    double framesPerSecond = 0;
    long long recorded = 0, sent = 0;
    int boxes = 0;
    QString firstBox;
};

Run run(const Case &c, int seconds)
{
    Run r;
    SimProcess sim;
    if (!sim.start({QStringLiteral("--baud"), QString::number(c.baud)})) {
        std::printf("%s: the virtual ECU did not start\n", c.name);
        return r;
    }
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    RecordingSoundPlayer sound;
    TerminalApp app(sound);
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&r] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (r.boxes++ == 0)
                r.firstBox = box->text().simplified();
            box->reject();
        }
    });
    boxes.start(100);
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
    const unsigned long long allocations0 = allocations.load();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The application's own event loop, which sleeps until the line or a timer wakes it (a
    // test's wait polls every few milliseconds and would read the line in batches instead).
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    const unsigned long long allocated = allocations.load() - allocations0;
    const quint64 screens = receiver.screensReceived() - screens0;
    const quint64 frames = app.window().binder().framesRendered() - frames0;
    r.cpuPercent = 100.0 * cpu / elapsed;
    r.usPerScreen = screens ? 1e6 * cpu / double(screens) : 0;
    r.allocationsPerScreen = screens ? double(allocated) / double(screens) : 0;
    r.screensPerSecond = double(screens) / elapsed;
    r.framesPerSecond = double(frames) / elapsed;
    if (c.record) {
        r.sent = sim.screensSent() - sent0;
        r.recorded = recorder.records() - rows0;
    }
    recorder.stop();
    session.disconnectLink();
    QTest::qWait(100);
    return r;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report(const Case &c, const std::vector<Run> &runs)
{
    const auto figure = [&runs](double Run::*field) {
        std::vector<double> values;
        for (const Run &r : runs)
            values.push_back(r.*field);
        return values;
    };
    const std::vector<double> cpu = figure(&Run::cpuPercent);
    std::printf("%-34s CPU %5.1f %% of one core (%.1f-%.1f)   %5.1f us and %5.1f allocations a "
                "screen   screens %7.1f/s   frames %5.1f/s",
                c.name, median(cpu), *std::min_element(cpu.begin(), cpu.end()),
                *std::max_element(cpu.begin(), cpu.end()), median(figure(&Run::usPerScreen)),
                median(figure(&Run::allocationsPerScreen)), median(figure(&Run::screensPerSecond)),
                median(figure(&Run::framesPerSecond)));
    if (c.record) {
        long long recorded = 0, sent = 0;
        for (const Run &r : runs) {
            recorded += r.recorded;
            sent += r.sent;
        }
        std::printf("   recorded %lld of %lld sent", recorded, sent);
    }
    int boxes = 0;
    QString first;
    for (const Run &r : runs) {
        if (first.isEmpty())
            first = r.firstBox;
        boxes += r.boxes;
    }
    if (boxes > 0)
        std::printf("   %d message boxes closed (\"%s\")", boxes, qPrintable(first));
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvanta Vyn"));
    QApplication::setOrganizationName(QStringLiteral("Quorvanta"));
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    const int runs = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    const QByteArray only = qgetenv("QUORVANTA_BENCH_CASE");
    const Case cases[] = {
        {"ref", "REF page (fuel map), 500000 baud", 500000, Key::LoadMaps},
        {"main", "main screen, 500000 baud", 500000, Key::MainScreen},
        {"ref10", "REF page (fuel map), 5000000 baud", 5000000, Key::LoadMaps},
        {"hidden", "REF page, 500000 baud, window hidden", 500000, Key::LoadMaps, true},
        {"ref10rec", "REF page, 5000000 baud, recording", 5000000, Key::LoadMaps, false, true},
    };
    QList<QByteArray> chosen = only.split(',');
    if (only.isEmpty()) {
        chosen.clear();
        for (const Case &c : cases)
            chosen << c.key;
    }
    for (const QByteArray &key : chosen)
        for (const Case &c : cases)
            if (key == c.key) {
                std::vector<Run> results;
                for (int i = 0; i < runs; ++i)
                    results.push_back(run(c, seconds));
                report(c, results);
            }
    return 0;
}
