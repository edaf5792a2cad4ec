#pragma once

#include <QWidget>

struct RecordingData;

// Where the engine ran (EngineCells) over records [from, to], named `range` in the status
// line: the fuel map's 16 × 16 sites (rows the RPM sites, columns the load sites, labelled as
// the ECU that made the recording labels them) with the time the engine spent in each cell
// and the mean air/fuel ratio there, coloured by the time; cells never visited stay blank.
class EngineCellsView : public QWidget
{
    Q_OBJECT
public:
    EngineCellsView(const RecordingData &data, qsizetype from, qsizetype to, const QString &range,
                    QWidget *parent);
};
