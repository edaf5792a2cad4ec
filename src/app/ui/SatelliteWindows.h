#pragma once

#include "transfer/ProgrammerModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

class PlaybackModel;
class Terminal;
class QWidget;
class WorkshopSources;

// The windows opened from the main window, one of each kind at a time: the programmer windows
// (maps, firmware, screen capture), the logger or the gauges window, the chart window and the
// port dialog. They have no parent, so they show while the main window hides; whatever is
// still open when the main window goes is deleted with it.
class SatelliteWindows : public QObject
{
    Q_OBJECT
public:
    SatelliteWindows(Terminal &terminal, QWidget *mainWindow);
    ~SatelliteWindows() override;

    void openProgrammer(ProgrammerModel::Kind kind);
    // The logger window (Form4) and the gauges window (Form3), one of them at a time.
    void openLogger();
    void openGauges();
    void openChartWindow();
    void openPortSettings();
    // The map workshop, empty or on a map text (the maps window's "Edit as Grid").
    void openWorkshop(const QString &text = {}, QWidget *over = nullptr);
    // The log viewer, empty or on a file.
    void openLogViewer(const QString &path = {});

    QWidget *chartWindow() const { return m_chartWindow; }
    QWidget *programmerWindow() const { return m_programmer; }
    QWidget *logWindow() const { return m_logWindow; }
    QWidget *workshop() const { return m_workshop; }
    QWidget *logViewer() const { return m_logViewer; }

private:
    // The workshop's "Burn to E.C.U.": the maps window burns the text, with its backup and
    // difference report.
    void burnFromWorkshop(const QString &text);
    // The gauges window over `mainWindow` (none: it hides nothing); its model, or none when
    // the logger or the gauges window is already open.
    PlaybackModel *openGaugesOver(QWidget *mainWindow);
    // The viewer's playback shown on the gauges window (opened for it when needed).
    void playViewerOnGauges();

    Terminal &m_terminal;
    std::unique_ptr<WorkshopSources> m_workshopSources;
    QWidget *m_mainWindow;
    QPointer<QWidget> m_chartWindow;
    QPointer<QWidget> m_programmer;
    QPointer<QWidget> m_logWindow; // the logger or the gauges window
    QPointer<QWidget> m_workshop;
    QPointer<QWidget> m_logViewer;
    QPointer<PlaybackModel> m_viewerGauges; // the gauges following the viewer's playback
};
