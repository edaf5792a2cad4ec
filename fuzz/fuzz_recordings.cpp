// Recording files and data logs into the log viewer's columns: the reader, the markers and
// summaries, the decimation at a width from the input, where the engine ran, the gauges'
// fields of a record and the export of a range.
#include "recording/Decimation.h"
#include "recording/EngineCells.h"
#include "recording/RecordingExport.h"
#include "recording/RecordingReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const RecordingData recording = RecordingReader::readBytes(bytes, QStringLiteral("fuzz.csv"));
    const qsizetype n = recording.size();
    for (const RecordingData::Channel &channel : recording.channels)
        if (qsizetype(channel.values.size()) != n)
            __builtin_trap(); // every column as long as the time
    for (size_t i = 1; i < recording.timeMs.size(); ++i)
        if (recording.timeMs[i] < recording.timeMs[i - 1])
            __builtin_trap(); // time never goes back
    if (n == 0)
        return 0;
    const int width = 1 + (size > 0 ? data[0] : 0) % 300;
    const double from = recording.timeMs.front(), to = recording.timeMs.back() + 1;
    for (int c = 0; c < int(recording.channels.size()); ++c) {
        const RangeSummary::Stats all = recording.channels[size_t(c)].summary.over(0, n);
        for (const Decimation::Column &column : Decimation::columns(recording, c, from, to, width))
            if (column.any && (column.min < all.min || column.max > all.max))
                __builtin_trap(); // no column goes beyond the whole range
        const std::vector<qsizetype> starts = Decimation::columnStarts(recording, from, to, width);
        for (const Decimation::Span &span :
             Decimation::trace(recording, c, starts, from, to, 64, all.min, all.max))
            if (!span.empty() && (span.top < 0 || span.bottom > 63))
                __builtin_trap(); // a trace stays within its rows
    }
    (void)EngineCells::of(recording);
    (void)recording.loggerFields(n / 2);
    const QByteArray exported = RecordingExport::csv(recording, n / 3, n - 1);
    const RecordingData again = RecordingReader::readBytes(exported, QStringLiteral("again.csv"));
    if (again.size() != n - n / 3)
        __builtin_trap(); // an export reads back whole
    return 0;
}
