// Figures of the main window: the display chain per screen, and the strip chart.
// The line-time ratio is against one screen at 500000 baud: about 90 characters, 1.8 ms.
#include "ConnectedTerminal.h"
#include "app/MainWindow.h"
#include "common/SoundPlayer.h"
#include "live/StripChartModel.h"
#include "live/widgets/StripChart.h"

#include <benchmark/benchmark.h>
#include <QApplication>

namespace {

// A screen of the fuel map page whose engine speed and REF values move every time.
QByteArray movingScreen(int n)
{
    QByteArray text(87, ' ');
    text[0] = 'A';
    text[1] = char(47 + 1 + n % 16);
    text[2] = char(47 + 1 + (n / 3) % 16);
    text[3] = 'T';
    text.replace(4, 16, "Fuel  p01  05.25");
    text.replace(20, 16, "REF 03VW   3    ");
    for (int p : {37, 72, 73, 74, 75, 76, 77})
        text[p - 1] = '@';
    text[68] = char(47 + 1 + n % 16);
    text[69] = '2';
    const char hex[] = "0123456789ABCDEF";
    text[39] = hex[(n / 16) % 10];
    text[40] = hex[n % 16];
    text.replace(41, 3, QByteArray::number(n % 30 - 15).rightJustified(3, ' '));
    text.replace(54, 4, "14.7");
    QByteArray ref;
    for (int i = 0; i < 16; ++i)
        ref += " " + QByteArray::number(100 + i * 40 + n % 7).rightJustified(4, '0');
    return "\x01" + text.left(36) + "\x02" + ref + "\x03" + text.mid(36) + "\x04";
}

struct Window : ConnectedTerminal
{
    RecordingSoundPlayer sound;
    MainWindow window{terminal, sound};
    Window()
    {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        terminal.live().setWindowActive(true);
        connect();
    }
};

// Feeds moving screens to a terminal's line; `after` runs after each screen.
template <typename After>
void feedScreens(benchmark::State &state, ConnectedTerminal &t, After after)
{
    QList<QByteArray> screens;
    for (int i = 0; i < 64; ++i)
        screens << movingScreen(i);
    int n = 0;
    for (auto _ : state) {
        t.line.feed(screens[n++ % screens.size()]);
        after();
    }
    state.SetItemsProcessed(state.iterations());
}

// Decode and display chain into the window's controls, gathered for rendering.
void displayChainPerScreen(benchmark::State &state)
{
    Window w;
    feedScreens(state, w, [] {});
}
BENCHMARK(displayChainPerScreen);

// The window's widgets brought up to date after every screen (without painting).
void displayChainRenderedPerScreen(benchmark::State &state)
{
    Window w;
    feedScreens(state, w, [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); });
}
BENCHMARK(displayChainRenderedPerScreen);

// Every screen painted before the next one comes.
void displayChainAndPaintPerScreen(benchmark::State &state)
{
    Window w;
    feedScreens(state, w, [&w] { w.window.repaint(); });
}
BENCHMARK(displayChainAndPaintPerScreen);

// The core alone: decode and display chain into the control panel, no window bound.
void displayChainCorePerScreen(benchmark::State &state)
{
    ConnectedTerminal t;
    t.connect();
    feedScreens(state, t, [] {});
}
BENCHMARK(displayChainCorePerScreen);

// A ten-channel chart of 500 samples: one more sample, then a repaint.
void stripChartAddAndRepaint(benchmark::State &state)
{
    StripChartModel model;
    model.setSpan(500);
    StripChart chart(model);
    chart.resize(800, 300);
    chart.show();
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        if (model.sampleCount() >= 500)
            model.setSamplePosition(1);
        for (int c = 0; c < StripChartModel::channelCount; ++c)
            model.addSample(c, (n * (c + 1)) % 100);
        ++n;
        chart.repaint();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(stripChartAddAndRepaint);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
