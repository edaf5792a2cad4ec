#pragma once

#include <QWidget>

struct RecordingData;

// Where the engine ran (EngineCells): the fuel map's 16 × 16 sites (rows the RPM sites,
// columns the load sites, labelled as the table view labels them) with the time the engine
// spent in each cell and the mean air/fuel ratio there, coloured by the time; cells never
// visited stay blank.
class EngineCellsView : public QWidget
{
    Q_OBJECT
public:
    EngineCellsView(const RecordingData &data, const QStringList &rpmLabels,
                    const QStringList &loadLabels, QWidget *parent);
};
