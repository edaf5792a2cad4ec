#pragma once

// The engine of the fuel-suggestion tests: a map it runs on, the fuel it needs in each cell,
// and its recordings read through the recording reader.
#include "recording/RecordingReader.h"
#include "support/SyntheticRecording.h"
#include "tuning/FuelSuggestions.h"

#include <cmath>

namespace SuggestionFixture {

using SyntheticRecording::Stretch;

constexpr int sites = 16;
constexpr double stepMs = 50; // SyntheticRecording's step: 20 screens a second

inline int cellOf(int row, int column)
{
    return row * sites + column;
}

// The map the engine runs on, and the fuel it needs in each cell (within 12 % of the map).
inline QByteArray mapBlock()
{
    QByteArray block(sites * sites, 0);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(100 + i / sites * 4 + i % sites * 2);
    return block;
}

inline double need(int cell)
{
    return uchar(mapBlock().at(cell)) * (1 + 0.12 * std::sin(cell * 0.7));
}

// A recording of the engine on mapBlock() that needs need(): 14.7 x need / value in a cell.
inline QByteArray
recording(const QList<Stretch> &stretches, double lagMs, double noise,
          const std::optional<SyntheticRecording::Setup> &setup = SyntheticRecording::Setup())
{
    const QByteArray block = mapBlock();
    return SyntheticRecording::csv(
        stretches, lagMs, noise,
        [&block](int cell) { return 14.7 * need(cell) / uchar(block.at(cell)); }, stepMs, 42,
        setup);
}

// A recording's text with one column taken out, or with its values left blank.
inline QByteArray withColumn(const QByteArray &csv, const QByteArray &name, bool blank)
{
    QList<QByteArray> lines = csv.split('\n');
    const qsizetype at = lines[0].trimmed().split(',').indexOf(name);
    if (at < 0)
        return csv;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QList<QByteArray> fields = lines[n].trimmed().split(',');
        if (fields.size() <= at)
            continue;
        if (!blank)
            fields.removeAt(at);
        else if (n > 0)
            fields[at].clear();
        lines[n] = fields.join(',') + '\r';
    }
    return lines.join('\n');
}

inline SuggestionReport
suggest(const QByteArray &csv, const SuggestionOptions &options,
        const std::optional<TargetAfrTable> &target = TargetAfrTable::uniform(14.7),
        const QByteArray &block = mapBlock())
{
    const RecordingData data = RecordingReader::readBytes(csv, QStringLiteral("test.csv"));
    return FuelSuggestions::compute({&data}, block, target, options);
}

} // namespace SuggestionFixture
