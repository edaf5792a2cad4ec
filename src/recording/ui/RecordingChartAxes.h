#pragma once

class QPainter;
class QRect;
class RecordingChart;

// The scales and labels around a recording chart's traces, drawn from the chart's view: the
// time axis (or the record numbers) under the plot, the value scale of the channel the chart
// shows a scale for (in its colour, with its name and unit), and the markers where the
// status or error words change.
namespace RecordingChartAxes {

void drawTimeAxis(QPainter &painter, const RecordingChart &chart, const QRect &axis);
// These two want the chart's data.
void drawValueAxis(QPainter &painter, const RecordingChart &chart, const QRect &plot);
void drawMarkers(QPainter &painter, const RecordingChart &chart, const QRect &plot);

} // namespace RecordingChartAxes
