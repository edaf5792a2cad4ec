// Fuel suggestions: the time to suggest from a 1,000,000-record recording (goal: at most a
// second, reading the file apart), and the tuning loop against the virtual ECU: the share of
// the cells with evidence that run within 3 % of their target ratio after each pass of record
// (one engine cycle), suggest, apply and burn.
//
//   quorvanta_bench_tuning [RECORDS]     (default 1000000)
#include "maps/MapDocument.h"
#include "recording/RecordingReader.h"
#include "support/EngineLoop.h"
#include "support/SyntheticRecording.h"
#include "tuning/FuelSuggestions.h"
#include "tuning/TargetAfrTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

using SyntheticRecording::Stretch;

void suggestionTime(qsizetype records)
{
    // Stretches of five seconds over most of the map: a warm-up, fuel cuts, steady cells.
    QList<Stretch> stretches;
    for (qsizetype i = 0; i * 100 < records; ++i) {
        const auto kind = i < 50 ? Stretch::Cold : i % 10 == 9 ? Stretch::FuelCut : Stretch::Good;
        stretches.append(
            {kind, int((i * 37) % 256), int(std::min<qsizetype>(100, records - i * 100))});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hour.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(SyntheticRecording::csv(stretches, 100, 0.1,
                                           [](int cell) { return 13 + cell % 40 * 0.1; }));
    }
    QElapsedTimer timer;
    timer.start();
    const RecordingData data = RecordingReader::read(path);
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    QByteArray block(256, char(0));
    for (int i = 0; i < 256; ++i)
        block[i] = char(60 + i / 2);
    std::vector<double> runs;
    SuggestionReport report;
    for (int run = 0; run < 5; ++run) {
        timer.restart();
        // The standard targets of the recording's own load sites.
        report = FuelSuggestions::compute({&data}, block, std::nullopt);
        runs.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("Suggestions from a %lld-record recording: %.3f s (median of 5; goal at most 1 s); "
                "reading the file %.3f s; %d cells suggested; gated %s\n",
                static_cast<long long>(data.size()), runs[runs.size() / 2], readSeconds,
                report.suggestions(), qPrintable(report.gateSummary()));
}

void convergence()
{
    EngineLoop loop;
    TargetAfrTable target; // the standard targets of the virtual ECU's load sites
    constexpr int passes = 3;
    std::vector<QByteArray> maps; // block 1 before each pass and after the last
    std::set<int> evidence;
    QElapsedTimer timer;
    timer.start();
    for (int pass = 0; pass <= passes; ++pass) {
        const std::optional<MapDocument> read = MapDocument::parse(loop.readMap());
        if (!read)
            return;
        maps.push_back(read->block(1));
        if (pass == passes)
            break;
        const RecordingData data =
            RecordingReader::readBytes(loop.record(), QStringLiteral("pass.csv"));
        const SuggestionReport report =
            FuelSuggestions::compute({&data}, read->block(1), std::nullopt);
        for (int cell = 0; cell < 256; ++cell) {
            target.set(cell / 16, cell % 16, report.cells[size_t(cell)].target);
            if (report.cells[size_t(cell)].newValue)
                evidence.insert(cell);
        }
        MapDocument tuned = *read;
        tuned.setBlock(1, report.suggestedBlock(read->block(1)));
        if (!loop.burn(tuned.blocksOf()))
            return;
    }
    std::printf("The loop with the virtual ECU (%d passes of one engine cycle, %.1f s): cells "
                "with evidence within 3 %% of their target AFR",
                passes, timer.nsecsElapsed() / 1e9);
    for (int pass = 0; pass <= passes; ++pass) {
        int within = 0;
        for (const int cell : evidence) {
            const int value = uchar(maps[size_t(pass)].at(cell));
            const double afr =
                value ? 14.7 * loop.ecu().engine().need(cell / 16 + 1, cell % 16 + 1) / value : 0;
            const double wanted = target.at(cell / 16, cell % 16);
            within += std::abs(afr - wanted) <= 0.03 * wanted;
        }
        std::printf("%s %s: %d of %zu", pass ? ";" : "",
                    pass ? qPrintable(QStringLiteral("after pass %1").arg(pass)) : "before", within,
                    evidence.size());
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qsizetype records = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    suggestionTime(records);
    convergence();
    return 0;
}
