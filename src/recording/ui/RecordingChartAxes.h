#pragma once

#include <QtGlobal>

#include <vector>

class QPainter;
class QRect;
class RecordingChart;

// The scales and labels around a recording chart's traces, drawn from the chart's view: the
// time axis under the plot (the time since the start, the time of day, or the record
// numbers), the value scale of the channel the chart shows a scale for (in its colour, with
// its name and unit), and the markers where the status or error words change. Each draws at
// most a few steps a pixel, whatever the times and values of the file.
namespace RecordingChartAxes {

void drawTimeAxis(QPainter &painter, const RecordingChart &chart, const QRect &axis);
// These two want the chart's data.
void drawValueAxis(QPainter &painter, const RecordingChart &chart, const QRect &plot);
// `starts`: the first record of each of the plot's device pixel columns. A change alone in its
// stretch of the plot is a dashed line with its word; where they crowd (a status word that
// flickers) they are a band along the plot's top.
void drawMarkers(QPainter &painter, const RecordingChart &chart, const QRect &plot,
                 const std::vector<qsizetype> &starts);
// The cursor, the second cursor and the stretch between them.
void drawCursors(QPainter &painter, const RecordingChart &chart, const QRect &plot);

} // namespace RecordingChartAxes
