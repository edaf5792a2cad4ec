/*
 * Renders the shown channels into a transparent device-pixel image of the plot. For each channel,
 * Decimation::trace turns each column's records into a span of rows in the channel's valueRange,
 * and paint writes those rows straight into the image's memory. The overlay then gets its own
 * column starts over this view shifted back by shiftMs, and its matched channels are painted
 * dashed in the same colours, on this recording's ranges.
 */
#include "RecordingTraces.h"

#include "recording/Decimation.h"
#include "RecordingChart.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace RecordingTraces {

namespace {

// The columns of one channel's spans in `rgb`; with `dash`, every other run of that many
// columns is left out.
void paint(QImage &image, const std::vector<Decimation::Span> &spans, QRgb rgb, int margin,
           int height, int dash)
{
    // Each pixel is written as a QRgb, so the image must hold 32 bits a pixel.
    uchar *const bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    for (int x = 0; x < int(spans.size()); ++x) {
        // Example: with dash 6, columns 6 to 11, 18 to 23 and so on are left out.
        if (dash > 0 && (x / dash) % 2 == 1)
            continue;
        // The span is clamped to the traced rows, then moved down by the margin. A span with top
        // below bottom writes nothing.
        const int top = std::max(spans[size_t(x)].top, 0) + margin;
        const int bottom = std::min(spans[size_t(x)].bottom, height - 1) + margin;
        for (int y = top; y <= bottom; ++y)
            reinterpret_cast<QRgb *>(bits + y * line)[x] = rgb;
    }
}

} // namespace

void draw(QImage &image, const RecordingChart &chart, const std::vector<qsizetype> &starts)
{
    image.fill(Qt::transparent);
    const RecordingData &data = *chart.data();
    const qreal ratio = image.devicePixelRatio();
    // A margin of 4 logical pixels above and below the traces is left empty.
    const int margin = int(std::lround(4 * ratio));
    const int height = image.height() - 2 * margin;
    if (height <= 0 || starts.size() < 2)
        return;
    const double from = chart.fromMs(), to = chart.toMs();
    const std::vector<int> shown = chart.shownChannels();
    for (const int c : shown) {
        const auto [low, high] = chart.valueRange(c);
        paint(image, Decimation::trace(data, c, starts, from, to, height, low, high),
              RecordingChart::colour(c).rgba(), margin, height, 0);
    }
    // The overlay in the same colours, dashed, over the first recording's scales.
    const RecordingOverlay &overlay = chart.overlay();
    if (!overlay.active())
        return;
    const RecordingData &other = *overlay.data();
    const double shift = overlay.shiftMs();
    const int width = int(starts.size()) - 1;
    // The overlay's times are this view's times minus the shift, split into the same count of
    // columns.
    const std::vector<qsizetype> otherStarts =
        Decimation::columnStarts(other, from - shift, to - shift, width);
    const int dash = int(std::lround(6 * ratio));
    for (const int c : shown) {
        // A channel with no match in the overlay (-1) gets no dashed trace.
        const int oc = overlay.channel(c);
        if (oc < 0)
            continue;
        const auto [low, high] = chart.valueRange(c);
        paint(
            image,
            Decimation::trace(other, oc, otherStarts, from - shift, to - shift, height, low, high),
            RecordingChart::colour(c).rgba(), margin, height, dash);
    }
}

} // namespace RecordingTraces
