#pragma once

#include <QtGlobal>

#include <vector>

class QImage;
class RecordingChart;

// The traces of a recording chart, written pixel by pixel into an image of the plot: each
// shown channel a vertical stretch of pixels a column in its colour, then the overlay's
// channels over them in the same colours, dashed. The cost follows the plot's pixels, whatever
// the count of records or how much the values jump from column to column.
namespace RecordingTraces {

// `image` is the plot at its device pixels (cleared here); `starts` the first record of each
// of its columns (Decimation::columnStarts over the chart's view).
void draw(QImage &image, const RecordingChart &chart, const std::vector<qsizetype> &starts);

} // namespace RecordingTraces
