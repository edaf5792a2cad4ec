// Core throughput figures. Line-rate ratios are against the fastest line the ECU runs:
// 500000 baud, 10 bits a character, so 50000 characters a second.
#include "common/NumberFormat.h"
#include "common/TextNumber.h"
#include "ConnectedTerminal.h"
#include "link/ScreenReceiver.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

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
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // timers and events need an application
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
