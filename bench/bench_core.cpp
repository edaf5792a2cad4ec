// Core throughput figures. Line-rate ratios are against the fastest line the ECU runs:
// 500000 baud, 10 bits a character, so 50000 characters a second.
#include "common/NumberFormat.h"
#include "common/TextNumber.h"
#include "ConnectedTerminal.h"
#include "link/ScreenReceiver.h"
#include "live/LiveValues.h"
#include "recording/SessionRecorder.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {
constexpr double lineCharactersPerSecond = 50000.0;

void numberOfTextField(benchmark::State &state)
{
    const QString field = QStringLiteral(" 14.70");
    for (auto _ : state)
        benchmark::DoNotOptimize(numberOfText(field));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(numberOfTextField);

void formatMaskField(benchmark::State &state)
{
    double v = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatMask(v, u"#0.00"));
        v += 0.01;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatMaskField);

// One receive event per character through the serial line double: the fixed cost under the
// screen receiver.
void lineDeliveryPerCharacter(benchmark::State &state)
{
    MemorySerialLine line;
    line.open();
    qint64 taken = 0;
    QObject::connect(&line, &SerialLine::commEvent, [&] { taken += line.read().size(); });
    const QByteArray screen(100, 'x');
    for (auto _ : state)
        line.feed(screen);
    state.SetItemsProcessed(taken);
    state.counters["x_line_rate"] =
        benchmark::Counter(double(taken) / lineCharactersPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(lineDeliveryPerCharacter);

// A screen as the ECU streams it on a map page: header, display lines, a REF text of 16
// fields, the data fields, the end byte.
QByteArray typicalScreen()
{
    QByteArray text(87, 'x');
    text[0] = 'A';
    text[3] = 'T';
    return "\x01" + text.left(36) + "\x02" + QByteArray(80, '5') + "\x03" + text.mid(36) + "\x04";
}

// The screen receiver alone, one character at a time.
void receiverCharacters(benchmark::State &state)
{
    ScreenReceiver receiver;
    QString stream;
    for (int i = 0; i < 100; ++i)
        stream += QString::fromLatin1(typicalScreen());
    qint64 characters = 0;
    for (auto _ : state) {
        for (const QChar c : stream)
            benchmark::DoNotOptimize(receiver.receive(c));
        characters += stream.size();
    }
    state.SetItemsProcessed(characters);
    state.counters["x_line_rate"] = benchmark::Counter(double(characters) / lineCharactersPerSecond,
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(receiverCharacters);

// The session's receive handler on the line: one event per character, the receiver, the lamps
// and labels of the link, the end-of-screen steps.
void sessionCharacters(benchmark::State &state)
{
    ConnectedTerminal t;
    t.connect();
    QByteArray stream;
    for (int i = 0; i < 100; ++i)
        stream += typicalScreen();
    qint64 characters = 0;
    for (auto _ : state) {
        t.line.feed(stream);
        characters += stream.size();
    }
    state.SetItemsProcessed(characters);
    state.counters["x_line_rate"] = benchmark::Counter(double(characters) / lineCharactersPerSecond,
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(sessionCharacters);
// A session recording's row: formatting a screen's values and handing them to the writing
// thread, per screen. At ten times the 500000-baud screen rate (about 2920 screens a second)
// the share of a core it costs is 2920 / items_per_second.
void recordingRows(benchmark::State &state)
{
    QTemporaryDir dir;
    ScriptedOperator op;
    SystemClock clock;
    SessionRecorder recorder(op, clock);
    recorder.setFolder(dir.path());
    recorder.start();
    LiveValues v;
    v.rpmText = QStringLiteral(" 3320");
    v.loadText = QStringLiteral("  8psi");
    v.tpsText = QStringLiteral("12");
    v.timingText = QStringLiteral("24");
    v.injText = QStringLiteral(" 3.45");
    v.waterText = QStringLiteral(" 95");
    v.airText = QStringLiteral(" 31");
    v.batteryText = QStringLiteral("13.80");
    v.afrText = QStringLiteral("14.70");
    v.statusText = QStringLiteral("WOT");
    v.runningPage = 7;
    v.runningRefPoint = 4;
    qint64 rows = 0;
    for (auto _ : state) {
        recorder.record(v);
        // The writer's quarter-second hand-over runs from the event loop.
        if (++rows % 1000 == 0)
            QCoreApplication::processEvents();
    }
    recorder.stop();
    state.SetItemsProcessed(rows);
}
BENCHMARK(recordingRows);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // timers and events need an application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
