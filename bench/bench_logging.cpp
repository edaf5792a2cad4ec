// The logger window with a 100,000-record log: Open, show and chart it, against awk summing
// the RPM column of the same file; and the cost of one record tick with 10 and with 500
// records in the text (it must not grow with the text).
#include "app/ui/MainWindow.h"
#include "common/SoundPlayer.h"
#include "common/TextCodec.h"
#include "ConnectedTerminal.h"
#include "live/ui/StripChart.h"
#include "logging/LogFormat.h"
#include "logging/ui/LoggerWindow.h"
#include "support/Screens.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Elapsed time of a started clock, in seconds.
double seconds(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

// Writes a 100,000-record log file, then times how long opening it takes until the chart and
// window are repainted, when its whole text reaches the box, and how long awk takes to sum the
// same file.
void openLargeLog(const QString &folder)
{
    const QString path = folder + "/large.QVL";
    {
        // Kept in its own block so the QFile closes, flushing the file, before the logger opens
        // it.
        LiveValues v;
        v.blank();
        v.injText = QStringLiteral("2.50mS");
        v.statusText = v.errorText = QStringLiteral(".");
        QByteArray bytes = TextCodec::encode(LogFormat::loggerHeader(QDateTime::currentDateTime()));
        for (int n = 1; n <= 100000; ++n) {
            // RPM runs through 800 to 6799; record 1 gives 800 + 37 = 837.
            v.rpmText = QString::number(800 + (n * 37) % 6000);
            bytes += TextCodec::encode(LogFormat::recordLine(n, LogFormat::loggerFields(v)));
        }
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        std::printf("log file: 100000 records, %.1f MB\n", double(bytes.size()) / 1e6);
    }

    ConnectedTerminal t;
    LoggerWindow window(t.terminal.logger(), nullptr);
    window.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    t.op.fileAnswers << path;
    t.terminal.logger().open();
    // Forcing these repaints makes the open time include a drawn chart. The text box may still be
    // filling after that, so its completion is timed separately below.
    window.findChild<StripChart *>("Strip1")->repaint();
    window.repaint();
    QApplication::processEvents();
    const double open = seconds(clock);
    while (!window.textComplete())
        QApplication::processEvents();
    const double complete = seconds(clock);

    clock.restart();
    QProcess awk;
    // Tab-separated, it sums the second field of lines starting with '#', and waits at most 60 s.
    awk.start("awk", {"-F\t", "/^#/ {s += $2} END {print s}", path});
    awk.waitForFinished(60000);
    const double awkSeconds = seconds(clock);
    std::printf("open, show and chart it: %.2f s (%lld samples charted; the whole text in the "
                "box after %.2f s); awk summing its RPM column: %.2f s; ratio %.1f\n",
                open, static_cast<long long>(t.terminal.logger().chart().sampleCount()), complete,
                awkSeconds, open / awkSeconds);
}

void tickCost()
{
    ConnectedTerminal t;
    t.connect();
    t.line.feed(movingScreen(5));
    LoggerWindow window(t.terminal.logger(), nullptr);
    window.show();
    QApplication::processEvents();
    LoggerModel &logger = t.terminal.logger();
    logger.startStop();
    // With the record timer stopped, only the explicit tick() calls below add records.
    logger.recordTimer().stop();
    const auto timeTicks = [&](int ticks) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < ticks; ++i) {
            logger.tick();
            QApplication::processEvents();
        }
        // Microseconds per tick, including the event processing that shows the line.
        return seconds(clock) / ticks * 1e6;
    };
    // 10 warm-up ticks, then 40 timed (about records 10 to 50), 400 more, then 40 timed (about 450
    // to 490).
    timeTicks(10);
    const double early = timeTicks(40);
    timeTicks(400);
    const double late = timeTicks(40);
    std::printf("one record tick (line appended and shown): %.0f us with about 50 records in the "
                "text, %.0f us with about 490\n",
                early, late);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets windows show and paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    openLargeLog(dir.path());
    tickCost();
    return 0;
}
