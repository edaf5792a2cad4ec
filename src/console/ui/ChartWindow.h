#pragma once

#include "common/ui/SatelliteWindow.h"

class LiveDisplay;
class MapChartModel;
class MapChartView;
class QLabel;
class QPushButton;

// The chart window (Form5, "Quorvanta 3D Chart"): the map chart with its four chart types,
// the rotation and elevation steps, the reset buttons, and the RPM, LOAD and VALUE readouts of
// a selected point.
class ChartWindow : public SatelliteWindow
{
    Q_OBJECT
public:
    // The live values' configuration byte, as it stands at a click, gives the RPM readout texts.
    ChartWindow(MapChartModel &model, const LiveDisplay &live, QWidget *mainWindow);

protected:
    void opened() override;

private:
    QPushButton *button(const char *name, const QString &caption);
    void showState();
    void stepView(bool rotate);

    MapChartModel &m_model;
    const LiveDisplay &m_live;
    MapChartView *m_view;
    QLabel *m_readouts[3] = {};
};
