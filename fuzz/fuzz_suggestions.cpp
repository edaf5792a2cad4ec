// Fuel suggestions from outside bytes: a recording (the input up to its first NUL byte) and a
// target table file (the rest) into a report. Whatever comes in, every suggestion lies within
// 0..255 and within the largest change a pass, the gate counts add up, and a table that parses
// reads back the same from its own text.
#include "recording/RecordingReader.h"
#include "tuning/FuelSuggestions.h"
#include "tuning/TargetAfrTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const qsizetype split = bytes.indexOf('\0');
    const RecordingData recording = RecordingReader::readBytes(
        split < 0 ? bytes : bytes.left(split), QStringLiteral("fuzz.csv"));
    TargetAfrTable target = TargetAfrTable::standard();
    if (split >= 0) {
        if (const auto table = TargetAfrTable::parse(QString::fromUtf8(bytes.mid(split + 1)))) {
            if (TargetAfrTable::parse(table->text()) != table)
                __builtin_trap(); // a table reads back from its own text
            target = *table;
        }
    }
    QByteArray block(256, char(0));
    for (int i = 0; i < 256; ++i)
        block[i] = char(size > 0 ? (data[size_t(i) % size] + i) % 256 : i);
    const SuggestionReport report = FuelSuggestions::compute({&recording}, block, target);
    qsizetype counted = report.withoutCell;
    for (const SuggestionReport::Cell &cell : report.cells) {
        counted += cell.samples + cell.gatedTotal();
        if (!cell.newValue)
            continue;
        if (*cell.newValue < 0 || *cell.newValue > 255 ||
            std::abs(*cell.newValue - cell.oldValue) > cell.oldValue * 0.15 + 1e-9)
            __builtin_trap(); // within 0..255 and the largest change a pass
    }
    if (report.problems.isEmpty() && counted != report.records)
        __builtin_trap(); // every sample is counted once
    (void)report.csv();
    return 0;
}
