// Recording files and data logs into the log viewer's columns and onto its chart: the reader,
// the changes, pauses and summaries, the decimation at a width from the input, where the
// engine ran (all of it, a range, and its labels), the gauges' fields of a record, the export
// of a range, and the chart painted whole, zoomed to its deepest, with both cursors, the time
// of day and the recording laid over itself (a painting loop that rests on a file's values
// would hang here).
#include "recording/Decimation.h"
#include "recording/EngineCells.h"
#include "recording/RecordingExport.h"
#include "recording/RecordingReader.h"
#include "recording/ui/RecordingChart.h"

#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QUORVANTA_IGNORE_LEAKS 1
#endif
#endif

namespace {

// The toolkit keeps font and glyph caches for the whole run and past its end: what painting
// allocates is not counted as leaked (the viewer's own tests look for its leaks).
struct PaintingLeaksIgnored
{
#ifdef QUORVANTA_IGNORE_LEAKS
    PaintingLeaksIgnored()
    {
        __lsan_disable();
    }
    ~PaintingLeaksIgnored()
    {
        __lsan_enable();
    }
#endif
};

// One application for the whole run: the chart is a widget.
void ensureGuiApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

void paint(RecordingChart &chart)
{
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    chart.render(&image);
}

void paintChart(std::shared_ptr<const RecordingData> recording, int width)
{
    const PaintingLeaksIgnored ignored;
    ensureGuiApplication();
    const qsizetype n = recording->size();
    RecordingChart chart;
    chart.resize(RecordingChart::valueAxisWidth + width, 160);
    chart.setData(recording);
    for (int c = 0; c < int(recording->channels.size()); ++c)
        chart.setShown(c, true);
    paint(chart);
    if (n == 0)
        return;
    chart.setCursorRecord(n / 2);
    chart.setSecondCursor(n - 1);
    chart.setClockTime(true);
    chart.setOverlay(recording);
    chart.alignOverlay(0);
    chart.zoom(1e-12, recording->timeMs[size_t(n / 2)]);
    paint(chart);
    chart.setWholeRange(true);
    chart.fitAll();
    paint(chart);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    auto shared = std::make_shared<RecordingData>(
        RecordingReader::readBytes(bytes, QStringLiteral("fuzz.csv")));
    const RecordingData &recording = *shared;
    const qsizetype n = recording.size();
    for (const RecordingData::Channel &channel : recording.channels)
        if (qsizetype(channel.values.size()) != n)
            __builtin_trap(); // every column as long as the time
    for (size_t i = 0; i < recording.timeMs.size(); ++i)
        if (!(recording.timeMs[i] >= 0 && recording.timeMs[i] <= RecordingData::timeLimitMs) ||
            (i > 0 && recording.timeMs[i] < recording.timeMs[i - 1]))
            __builtin_trap(); // a recording's time: from 0 to a year, never going back
    const int width = 1 + (size > 0 ? data[0] : 0) % 300;
    if (n > 0) {
        const double from = recording.timeMs.front(), to = recording.timeMs.back() + 1;
        for (int c = 0; c < int(recording.channels.size()); ++c) {
            const RangeSummary::Stats all = recording.channels[size_t(c)].summary.over(0, n);
            for (const Decimation::Column &column :
                 Decimation::columns(recording, c, from, to, width))
                if (column.any && (column.min < all.min || column.max > all.max))
                    __builtin_trap(); // no column goes beyond the whole range
            const std::vector<qsizetype> starts =
                Decimation::columnStarts(recording, from, to, width);
            for (const Decimation::Span &span :
                 Decimation::trace(recording, c, starts, from, to, 64, all.min, all.max))
                if (!span.empty() && (span.top < 0 || span.bottom > 63))
                    __builtin_trap(); // a trace stays within its rows
        }
        (void)EngineCells::of(recording);
        (void)EngineCells::of(recording, n / 3, n - 1);
        (void)EngineCells::labelsAt(recording, n - 1);
        (void)recording.loggerFields(n / 2);
        (void)recording.markersIn(0, n, 100);
        const QByteArray exported = RecordingExport::csv(recording, n / 3, n - 1);
        const RecordingData again =
            RecordingReader::readBytes(exported, QStringLiteral("again.csv"));
        if (again.size() != n - n / 3 || again.timeInRecords != recording.timeInRecords)
            __builtin_trap(); // an export reads back whole, its timing as it was
    }
    paintChart(shared, width);
    return 0;
}
