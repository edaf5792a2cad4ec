// Session recordings in the log viewer, an hour at the line rate (1,000,000 records) and a
// track day (4,000,000), with a steady status word and with one that flickers every record
// (an intermittent sensor fault, an idle switch): the time from asking to open one to a drawn
// chart, against awk summing its RPM column in the same run; the longest the window's event
// loop waited while the file loaded; the memory with it open (peak); the redraw after a zoom
// or a pan with four channels shown at 1280 x 800, from the whole recording down to a few
// hundred records visible (median and worst of 40), by the clock and by the window thread's
// CPU (the machine may be busy with other work). Each case runs in a process of its own, so
// its memory and CPU are its own.
//
//   quorvanta_bench_recording [RECORDS[:flicker]...]
//   (default 1000000 1000000:flicker 4000000 4000000:flicker)
#include "common/ScriptedOperator.h"
#include "CpuTime.h"
#include "recording/RecordingFormat.h"
#include "recording/ui/LogViewer.h"
#include "recording/ui/RecordingChart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Resident and peak memory of this process, in MB.
std::pair<double, double> memoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    return {rss, peak};
}

// The rows the terminal writes: the running engine of the virtual ECU, with spikes; the
// status "WOT" now and then, or flickering between "IDLE" and nothing every record.
void writeRecording(const QString &path, int records, bool flicker)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk = RecordingFormat::headerRow().toUtf8() + "\r\n";
    for (int i = 0; i < records; ++i) {
        const double t = i * 3.4;
        const char *status = flicker ? (i % 2 ? "IDLE" : "") : (i % 50000 < 2000 ? "WOT" : "");
        const int rpm = i % 99991 == 0 ? 9500 : int(2500 + 1800 * std::sin(i / 9000.0));
        chunk += RecordingFormat::timeText(t).toLatin1() + ',' + QByteArray::number(rpm) + ',' +
                 QByteArray::number(8 + i % 7) + ",psi," + QByteArray::number(10 + i % 40) + ',' +
                 QByteArray::number(18 + i % 9) + ',' +
                 QByteArray::number(2.5 + (i % 100) / 100.0, 'f', 2) + ",88,31," +
                 QByteArray::number(13.6 + (i % 5) / 10.0, 'f', 1) + ',' +
                 QByteArray::number(13.2 + (i % 30) / 10.0, 'f', 1) + ",,\"" + status + "\",\"\"," +
                 QByteArray::number(rpm / 600 % 16 + 1) + ',' + QByteArray::number(i % 16 + 1) +
                 ",\"A\",5,\r\n";
        if (chunk.size() > (4 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}

// The CPU time of the calling thread (the window's), in ms: what a redraw costs, whatever
// else the machine runs.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

constexpr double zoomLevels[] = {1, 0.1, 0.01, 0.001, 0.0001};

// One table row: write, sum with awk, open, redraw.
void measure(int records, bool flicker)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.csv"));
    writeRecording(path, records, flicker);

    // awk reads the same file once (the page cache warm for both).
    QElapsedTimer clock;
    QProcess awk;
    clock.start();
    awk.start(QStringLiteral("awk"),
              {QStringLiteral("-F,"), QStringLiteral("NR > 1 { s += $2 } END { print s }"), path});
    awk.waitForFinished(-1);
    const double awkSeconds = seconds(clock);
    const double awkCpu = cpuSeconds(RUSAGE_CHILDREN);

    ScriptedOperator op;
    LogViewer viewer(op, {dir.path(), dir.path()}, nullptr);
    viewer.resize(1280, 800);
    viewer.show();
    QApplication::processEvents();

    // The event loop's longest wait while the file loads.
    QElapsedTimer beat;
    qint64 longestBeatMs = 0;
    QTimer heart;
    heart.setInterval(5);
    QObject::connect(&heart, &QTimer::timeout,
                     [&] { longestBeatMs = std::max(longestBeatMs, beat.restart()); });
    QSignalSpy opened(&viewer, &LogViewer::fileOpened);
    const double cpuBefore = cpuSeconds();
    clock.start();
    beat.start();
    heart.start();
    viewer.openFile(path);
    opened.wait(300000);
    heart.stop();
    viewer.chart().repaint();
    const double openSeconds = seconds(clock);
    const double openCpu = cpuSeconds() - cpuBefore;
    const auto [rss, peak] = memoryMb();
    if (viewer.data()->size() != records) {
        std::printf("| %d | read %lld records |\n", records,
                    static_cast<long long>(viewer.data()->size()));
        return;
    }
    std::printf("| %d | %s | %.2f s (%.2f x awk %.2f s) | %.2f s (%.2f x awk %.2f s) | %.0f MB "
                "(%.0f peak) | %lld ms |",
                records, flicker ? "flickers" : "steady", openSeconds, openSeconds / awkSeconds,
                awkSeconds, openCpu, openCpu / awkCpu, awkCpu, rss, peak,
                static_cast<long long>(longestBeatMs));

    // Redraws after a zoom or a pan at each zoom level.
    RecordingChart &chart = viewer.chart();
    const double whole = chart.toMs() - chart.fromMs();
    for (const double fraction : zoomLevels) {
        chart.setView(whole * 0.3, whole * 0.3 + whole * fraction);
        constexpr int steps = 40;
        std::vector<double> times, cpu;
        for (int i = 0; i < steps; ++i) {
            const double threadBefore = threadCpuMs();
            clock.start();
            if (i % 2)
                chart.pan(0.05);
            else
                chart.zoom(i % 4 ? 1.1 : 1 / 1.1, (chart.fromMs() + chart.toMs()) / 2);
            chart.repaint();
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            cpu.push_back(threadCpuMs() - threadBefore);
        }
        std::sort(times.begin(), times.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf(" %.1f (%.1f); CPU %.1f (%.1f) |", times[times.size() / 2], times.back(),
                    cpu[cpu.size() / 2], cpu.back());
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == u"--row") {
        const QStringList row = arguments.value(1).split(u':');
        measure(std::max(1000, row.value(0).toInt()), row.value(1) == u"flicker");
        return 0;
    }
    if (arguments.isEmpty())
        arguments = {QStringLiteral("1000000"), QStringLiteral("1000000:flicker"),
                     QStringLiteral("4000000"), QStringLiteral("4000000:flicker")};

    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("log viewer, redraw in ms as median (worst) of 40 zooms or pans, four channels, "
                "1280 x 800, wall clock and the window thread's CPU; the open's CPU is the "
                "process's (the reading thread's and the window's) against awk's; load average "
                "%s\n",
                load.readAll().split(' ').mid(0, 3).join(' ').constData());
    std::printf("| records | status | open to a drawn chart | its CPU | memory | event loop "
                "waited |");
    for (const double fraction : zoomLevels)
        std::printf(" redraw, %g visible |", fraction);
    std::printf("\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (const QString &count : arguments) {
        QProcess row;
        row.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        row.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--row"), count});
        row.waitForFinished(-1);
    }
    std::printf("limits: open 3 s and 2 x awk; memory 150 MB at 1,000,000 records, 400 MB at "
                "4,000,000; every redraw 16 ms\n");
    return 0;
}
