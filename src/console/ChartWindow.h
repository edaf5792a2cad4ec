#pragma once

#include <QWidget>

class MapChartModel;
class MapChartView;
class QLabel;
class QPushButton;

// The chart window (Form5, "Quorvanta 3D Chart"): the map chart with its four chart types,
// the rotation and elevation steps, the reset buttons, and the RPM, LOAD and VALUE readouts of
// a selected point. The main window is hidden while it is open and shown again however it
// closes. The window deletes itself when closed.
class ChartWindow : public QWidget
{
    Q_OBJECT
public:
    // `configByte` gives the RPM readout texts.
    ChartWindow(MapChartModel &model, QWidget *mainWindow, std::function<int()> configByte);

    // Hides the main window, places itself by the screen width and shows itself.
    void open();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *button(const char *name, const QString &caption);
    void showState();
    void stepView(bool rotate);

    MapChartModel &m_model;
    QWidget *m_mainWindow;
    std::function<int()> m_configByte;
    MapChartView *m_view;
    QLabel *m_readouts[3] = {};
};
