#pragma once

#include "common/ui/SatelliteWindow.h"

class PanelBinder;
class PlaybackModel;

// The gauges window (Form3) on screen: eight dials, the air/fuel display and bar, the chart,
// the ECU status panel and the playback buttons; it renders its model's panel.
class GaugesWindow : public SatelliteWindow
{
    Q_OBJECT
public:
    GaugesWindow(PlaybackModel &model, QWidget *mainWindow);

protected:
    void leaving() override;

private:
    PlaybackModel &m_model;
    PanelBinder *m_binder = nullptr;
};
