// Figures of the main window: the display chain per screen, and the strip chart.
// The line-time ratio is against one screen at 500000 baud: about 90 characters, 1.8 ms.
#include "app/ui/MainWindow.h"
#include "common/ScriptedOperator.h"
#include "common/SoundPlayer.h"
#include "common/TextCodec.h"
#include "common/ui/PanelBinder.h"
#include "ConnectedTerminal.h"
#include "console/ui/MapChartView.h"
#include "live/StripChartModel.h"
#include "live/ui/StripChart.h"
#include "maps/ui/MapGrid.h"
#include "maps/ui/MapWorkshop.h"
#include "maps/WorkshopSources.h"
#include "support/Screens.h"
#include "transfer/SafeBurn.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QtDataVisualization/QAbstract3DGraph>
#include <QTest>
#include <QTimer>

namespace {

// The workshop's questions with no ECU to answer them.
struct NoWorkshopSources : WorkshopSources
{
    QString lastReadMap() const override { return {}; }
    QString sentFuelMap() const override { return {}; }
    std::pair<QStringList, QStringList> fuelSites() const override { return {}; }
};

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
void feedScreens(benchmark::State &state, ConnectedTerminal &t, After after, char letter = 'T')
{
    QList<QByteArray> screens;
    for (int i = 0; i < 64; ++i)
        screens << movingScreen(i, letter);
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
    feedScreens(state, w, [&w] { w.window.binder().flush(); });
}
BENCHMARK(displayChainRenderedPerScreen);

// Every screen painted before the next one comes.
void displayChainAndPaintPerScreen(benchmark::State &state)
{
    Window w;
    feedScreens(state, w, [&w] {
        w.window.binder().flush();
        w.window.repaint();
    });
}
BENCHMARK(displayChainAndPaintPerScreen);

// The same on a page that leaves the table view up ("m", load sites): the table's markers and
// selected value follow every screen. Counted: the most cell colours and texts one screen
// changed (the table touches only changed cells: at most four colours and one text).
void displayChainWithTablePerScreen(benchmark::State &state)
{
    Window w;
    QTimer::singleShot(0, [&w] {
        QByteArray block;
        for (int k = 0; k < 256; ++k)
            block += " " + QByteArray::number(1000 + k).right(4);
        w.line.feed(dataScreen('z', {}, block));
    });
    w.terminal.table().open();
    int colours = 0, texts = 0, mostColours = 0, mostTexts = 0;
    QObject::connect(&w.terminal.panel(), &ControlPanel::changed,
                     [&](ControlPanel::Control *control, ControlPanel::Prop prop) {
                         // The cells are RPMr_l; RPM_label is a readout.
                         if (!control->name.startsWith(u"RPM") || !control->name.at(3).isDigit())
                             return;
                         colours += prop == ControlPanel::Prop::Back;
                         texts += prop == ControlPanel::Prop::Text;
                     });
    feedScreens(
        state, w,
        [&] {
            mostColours = std::max(mostColours, std::exchange(colours, 0));
            mostTexts = std::max(mostTexts, std::exchange(texts, 0));
        },
        'm');
    state.counters["most_cell_colours"] = mostColours;
    state.counters["most_cell_texts"] = mostTexts;
    if (!w.terminal.table().visible())
        state.SkipWithError("the table view was not up");
}
BENCHMARK(displayChainWithTablePerScreen);

// The same page without the table, for the difference the table makes.
void displayChainLoadPagePerScreen(benchmark::State &state)
{
    Window w;
    feedScreens(
        state, w, [] {}, 'm');
}
BENCHMARK(displayChainLoadPagePerScreen);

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

// The map workshop: a whole block scaled (alternately up and down, every cell changing), the
// grid repainted and, where a GL context can be made (QT_QPA_PLATFORM=xcb on a display), the 3D
// chart rendered with the new values, against one display frame (16 ms).
void workshopBlockOperationAndRepaint(benchmark::State &state)
{
    ScriptedOperator op;
    const NoWorkshopSources sources;
    MapWorkshop workshop(op, sources, {}, nullptr);
    QByteArray image;
    for (int i = 0; i < 2048; ++i)
        image += char(60 + i % 120);
    workshop.openText(SafeBurn::mapFileText(QDateTime::currentDateTime(), {}, image),
                      QStringLiteral("bench"));
    workshop.resize(1180, 720);
    workshop.show();
    auto *grid = workshop.findChild<MapGridView *>("MapGrid");
    grid->selectAll();
    auto *chart = workshop.findChild<MapChartView *>("BlockChart");
    QWindow *graph = chart->drawsChart() ? chart->currentGraph() : nullptr;
    if (graph && !QTest::qWaitForWindowExposed(graph))
        graph = nullptr; // never shown: nothing would be drawn
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        workshop.apply(MapWorkshop::Operation::Scale, n++ % 2 ? 90.0 : 110.0);
        grid->viewport()->repaint();
        if (graph) {
            // The frame the graph would draw next, drawn now.
            QEvent update(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(graph, &update);
        }
    }
    state.counters["chart_drawn"] = graph ? 1 : 0;
    state.counters["frame_share"] =
        benchmark::Counter(double(state.iterations()) * 0.016,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(workshopBlockOperationAndRepaint)->Unit(benchmark::kMillisecond);

// A map file opened into the workshop and saved again with a change, against 20 ms.
void workshopOpenAndSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.QVM"));
    QByteArray image;
    for (int i = 0; i < 2048; ++i)
        image += char(i % 256);
    TextCodec::writeFile(path, SafeBurn::mapFileText(QDateTime::currentDateTime(), {}, image));
    ScriptedOperator op;
    const NoWorkshopSources sources;
    MapWorkshop workshop(op, sources, {}, nullptr);
    int n = 0;
    for (auto _ : state) {
        workshop.openFile(path);
        workshop.apply(MapWorkshop::Operation::Set, n++ % 200);
        workshop.saveTo(path);
    }
}
BENCHMARK(workshopOpenAndSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a platform is asked for (xcb measures the workshop's 3D chart too).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
