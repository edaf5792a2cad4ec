// A one-hour session recording (1,000,000 records, about the 500000-baud screen rate) in the
// log viewer: the time from asking to open it to a drawn chart, against awk summing its RPM
// column in the same run; the longest the window's event loop waited while the file loaded;
// the memory with it open; the redraw after a zoom or a pan at several zoom levels.
//
//   quorvanta_bench_recording [RECORDS]     (default 1000000)
#include "common/ScriptedOperator.h"
#include "recording/RecordingFormat.h"
#include "recording/ui/LogViewer.h"
#include "recording/ui/RecordingChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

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

// The rows the terminal writes: the running engine of the virtual ECU, with spikes.
void writeRecording(const QString &path, int records)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk = RecordingFormat::headerRow().toUtf8() + "\r\n";
    for (int i = 0; i < records; ++i) {
        const double t = i * 3.4;
        const int rpm = i % 99991 == 0 ? 9500 : int(2500 + 1800 * std::sin(i / 9000.0));
        chunk += QByteArray::number(qint64(t)) + ',' + QByteArray::number(rpm) + ',' +
                 QByteArray::number(8 + i % 7) + ",psi," + QByteArray::number(10 + i % 40) + ',' +
                 QByteArray::number(18 + i % 9) + ',' +
                 QByteArray::number(2.5 + (i % 100) / 100.0, 'f', 2) + ",88,31," +
                 QByteArray::number(13.6 + (i % 5) / 10.0, 'f', 1) + ',' +
                 QByteArray::number(13.2 + (i % 30) / 10.0, 'f', 1) + ",,\"" +
                 (i % 50000 < 2000 ? "WOT" : "") + "\",\"\"," +
                 QByteArray::number(rpm / 600 % 16 + 1) + ',' + QByteArray::number(i % 16 + 1) +
                 ",\"A\",5,\r\n";
        if (chunk.size() > (4 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.csv"));
    writeRecording(path, records);
    std::printf("recording: %d records, %.1f MB\n", records,
                double(QFileInfo(path).size()) / (1 << 20));

    // awk reads the same file once (the page cache warm for both).
    QElapsedTimer clock;
    QProcess awk;
    clock.start();
    awk.start(QStringLiteral("awk"),
              {QStringLiteral("-F,"), QStringLiteral("NR > 1 { s += $2 } END { print s }"), path});
    awk.waitForFinished(-1);
    const double awkSeconds = seconds(clock);
    std::printf("awk summing the RPM column: %.3f s\n", awkSeconds);

    const auto [rss0, peak0] = memoryMb();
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
    QSignalSpy opened(&viewer, &LogViewer::opened);
    clock.start();
    beat.start();
    heart.start();
    viewer.openFile(path);
    opened.wait(120000);
    heart.stop();
    viewer.chart().repaint();
    const double openSeconds = seconds(clock);
    const auto [rss, peak] = memoryMb();
    std::printf("open to a drawn chart: %.3f s (%.2f x awk; limits 2 s and 5 x); %lld records, "
                "%lld left out\n",
                openSeconds, openSeconds / awkSeconds,
                static_cast<long long>(viewer.data()->size()),
                static_cast<long long>(viewer.data()->skippedLines));
    std::printf("the window's event loop waited at most %lld ms while the file loaded\n",
                static_cast<long long>(longestBeatMs));
    std::printf("memory with it open: %.0f MB resident (%.0f MB before opening), peak %.0f MB "
                "(limit 150 MB)\n",
                rss, rss0, std::max(peak, peak0));

    // Redraws after a zoom or a pan, four channels shown, at several zoom levels.
    RecordingChart &chart = viewer.chart();
    const double whole = chart.toMs() - chart.fromMs();
    for (const double fraction : {1.0, 0.1, 0.001}) {
        chart.setView(whole * 0.3, whole * 0.3 + whole * fraction);
        constexpr int steps = 40;
        double worst = 0, total = 0;
        for (int i = 0; i < steps; ++i) {
            clock.start();
            if (i % 2)
                chart.pan(0.05);
            else
                chart.zoom(i % 4 ? 1.1 : 1 / 1.1, (chart.fromMs() + chart.toMs()) / 2);
            chart.repaint();
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            worst = std::max(worst, ms);
            total += ms;
        }
        std::printf("zoom or pan with its redraw, %g of the recording visible: mean %.2f ms, "
                    "worst %.2f ms (limit 16 ms)\n",
                    fraction, total / steps, worst);
    }
    return 0;
}
