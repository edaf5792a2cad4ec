// Start-up to the main window shown, as the terminal starts (splash, main window load, settings,
// placement), without the start sound. Prints milliseconds from the start of main() and from
// the process's own start, and the peak memory. Run it several times: the first run after a
// build also pays for cold disk caches.
#include "app/ui/TerminalApp.h"
#include "common/SoundPlayer.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest/QTest>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Milliseconds since the process started, from /proc.
double processAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    const double startTicks = fields.value(21).toDouble();
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return (now - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvanta Vyn"));
    QApplication::setOrganizationName(QStringLiteral("Quorvanta"));

    RecordingSoundPlayer sound;
    TerminalApp terminal(sound);
    terminal.startUp();
    MainWindow &window = terminal.window();
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        std::printf("the main window was not shown within 5 s\n");
    QApplication::processEvents();
    const double fromMain = double(clock.nsecsElapsed()) / 1e6;
    const double fromProcess = processAgeMs();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("start-up to main window shown: %.1f ms from main(), %.0f ms from process start; "
                "peak memory %.1f MB\n",
                fromMain, fromProcess, double(usage.ru_maxrss) / 1024.0);
    return 0;
}
