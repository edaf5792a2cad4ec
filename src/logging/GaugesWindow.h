#pragma once

#include <QWidget>

class PanelBinder;
class PlaybackModel;

// The gauges window (Form3) on screen: eight dials, the air/fuel display and bar, the chart,
// the ECU status panel and the playback buttons; it renders its model's panel. The main window
// is hidden while it is open and shown again however it closes.
class GaugesWindow : public QWidget
{
    Q_OBJECT
public:
    GaugesWindow(PlaybackModel &model, QWidget *mainWindow);

    void open();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PlaybackModel &m_model;
    QWidget *m_mainWindow;
    PanelBinder *m_binder = nullptr;
};
