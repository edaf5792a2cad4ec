// Core throughput figures. Line-rate ratios are against the fastest line the ECU runs:
// 500000 baud, 10 bits a character, so 50000 characters a second.
#include "common/NumberFormat.h"
#include "common/TextNumber.h"
#include "link/MemorySerialLine.h"

#include <benchmark/benchmark.h>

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
    state.counters["x_line_rate"] = benchmark::Counter(
        double(taken) / lineCharactersPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(lineDeliveryPerCharacter);
} // namespace

BENCHMARK_MAIN();
