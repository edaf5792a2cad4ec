// Fuel suggestions from outside bytes: a recording (the input up to its first NUL byte) and a
// target table file (the rest) into a report; without a table, the standard targets of the
// recording's own setup. Whatever comes in, every suggestion lies within 0..255 and within the
// largest change a pass (or one step), the gate counts add up, and a table that parses reads
// back the same from its own text.
#include "recording/RecordingReader.h"
#include "tuning/FuelSuggestions.h"
#include "tuning/TargetAfrTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const RecordingData recording = RecordingReader::readBytes(
        split < 0 ? bytes : bytes.left(split), QStringLiteral("fuzz.csv"));
    std::optional<TargetAfrTable> target;
    if (split >= 0) {
        target = TargetAfrTable::parse(QString::fromUtf8(bytes.mid(split + 1)));
        if (target && TargetAfrTable::parse(target->text()) != target)
            __builtin_trap(); // a table reads back from its own text
    }
    QByteArray block(256, char(0));
    for (int i = 0; i < 256; ++i)
        block[i] = char(size > 0 ? (data[size_t(i) % size] + i) % 256 : i);
    const SuggestionOptions options;
    const SuggestionReport report = FuelSuggestions::compute({&recording}, block, target, options);
    qsizetype counted = report.withoutCell;
    for (int at = 0; at < 256; ++at) {
        const SuggestionReport::Cell &cell = report.cells[size_t(at)];
        counted += cell.samples + cell.gatedTotal();
        if (cell.samples + cell.gatedTotal() > 0)
            (void)report.fields(at / 16, at % 16); // the report's line of a cell reached
        if (!cell.newValue)
            continue;
        const double band = std::max(cell.oldValue * options.maxChangePct / 100, 1.0);
        if (*cell.newValue < 0 || *cell.newValue > 255 ||
            std::abs(*cell.newValue - cell.oldValue) > band + 1e-9)
            __builtin_trap(); // within 0..255 and the largest change a pass
        if (!target && report.loadLabels.value(at % 16).contains(QLatin1String("psi")) &&
            cell.target > 12.5)
            __builtin_trap(); // no standard target leans a boost site
    }
    if (report.problems.isEmpty() && counted != report.records)
        __builtin_trap(); // every sample is counted once
    return 0;
}
