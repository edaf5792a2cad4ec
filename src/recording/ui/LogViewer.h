#pragma once

#include "common/ui/SatelliteWindow.h"
#include "recording/RecordingData.h"

#include <memory>

class Operator;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class RecordingChart;
class RecordingLoader;
class RecordingPlayer;
class ViewerMeasures;

// The log viewer (LogViewer): a session recording or a data log against its real time, for
// finding the spikes in an hour of driving. Channels shown or hidden with a value scale for
// the chosen one, zoom, pan and fit, the markers where the status or error words change, the
// time since the start or the time of day, a cursor that is the playhead and a second cursor
// with each shown channel's values at both and the minimum, maximum and mean between them (or
// over the visible range), the values at the mouse beside the plot, a second recording laid
// over the first for a before-and-after comparison, the visible range exported as CSV,
// playback onto the gauges at a chosen speed (skipping the pauses, or in real time), and where
// the engine ran in the fuel map over the visible range. It opens beside the main window, so
// a running recording can be watched and stopped.
class LogViewer : public SatelliteWindow
{
    Q_OBJECT
public:
    struct Sources
    {
        QString recordingsFolder;
        QString logsFolder;
    };

    LogViewer(Operator &op, Sources sources, QWidget *mainWindow);
    ~LogViewer() override;

    // Starts reading a file; the window shows it when it is read.
    void openFile(const QString &path);
    // Starts reading a file to lay over the one shown.
    void openOverlay(const QString &path);
    const RecordingData *data() const { return m_data.get(); }
    RecordingChart &chart() { return *m_chart; }
    RecordingPlayer &player() { return *m_player; }
    ViewerMeasures &measures() { return *m_measures; }
    QString status() const;
    QString readout() const;
    // "Export Visible Range as CSV" to a path; false (said) on failure.
    bool exportVisible(const QString &path);
    void showEngineCells();

signals:
    // A file was read and shown (or could not be: data() says which). Not named "opened":
    // that is the hook the window runs when it shows itself.
    void fileOpened();
    // A file to lay over was read and laid over (or could not be).
    void overlaid();
    // Play was pressed: the gauges should follow the player.
    void playbackStarted();

protected:
    void leaving() override;

private:
    void shown(std::shared_ptr<const RecordingData> data);
    void overlayRead(std::shared_ptr<const RecordingData> data);
    void fillChannels();
    void refreshStatistics();
    void showReadout(qsizetype record);
    void togglePlay();
    void playerMoved(qsizetype record);

    Operator &m_op;
    Sources m_sources;
    std::shared_ptr<const RecordingData> m_data;
    RecordingLoader *m_loader;
    RecordingLoader *m_overlayLoader;
    RecordingPlayer *m_player;
    RecordingChart *m_chart;
    ViewerMeasures *m_measures;
    QListWidget *m_channels;
    QLabel *m_status;
    QLabel *m_readout;
    QProgressBar *m_progress;
    QPushButton *m_play;
    QPushButton *m_removeOverlay;
    QComboBox *m_speed;
    QCheckBox *m_wholeRange;
    QCheckBox *m_clock;
    QString m_summary;
    QString m_readoutText; // the read-out's lines, plain
    bool m_filling = false;
};
