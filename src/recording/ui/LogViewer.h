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
class QTableWidget;
class RecordingChart;
class RecordingLoader;
class RecordingPlayer;

// The log viewer (LogViewer): a session recording or a data log against its real time, for
// finding the spikes in an hour of driving. Channels shown or hidden with a value scale for
// the chosen one, zoom, pan and fit, the markers where the status or error words change, a
// cursor that is the playhead with every shown channel's value, the minimum, maximum and mean
// over the visible range, the visible range exported as CSV, playback onto the gauges at a
// chosen speed, and where the engine ran in the fuel map over the visible range. It opens
// beside the main window, so a running recording can be watched and stopped.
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
    const RecordingData *data() const { return m_data.get(); }
    RecordingChart &chart() { return *m_chart; }
    RecordingPlayer &player() { return *m_player; }
    QString status() const;
    // "Export Visible Range as CSV" to a path; false (said) on failure.
    bool exportVisible(const QString &path);
    void showEngineCells();

signals:
    // A file was read and shown (or could not be: data() says which).
    void opened();
    // Play was pressed: the gauges should follow the player.
    void playbackStarted();

protected:
    void leaving() override;

private:
    void shown(std::shared_ptr<const RecordingData> data);
    void fillChannels();
    // "0:01:02 to 0:01:30 (records 18236 to 26471, 8236 records)"
    QString rangeText(qsizetype from, qsizetype to) const;
    void refreshStatistics();
    void togglePlay();
    void playerMoved(qsizetype record);

    Operator &m_op;
    Sources m_sources;
    std::shared_ptr<const RecordingData> m_data;
    RecordingLoader *m_loader;
    RecordingPlayer *m_player;
    RecordingChart *m_chart;
    QListWidget *m_channels;
    QTableWidget *m_statistics;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_play;
    QComboBox *m_speed;
    QCheckBox *m_wholeRange;
    QString m_summary;
    bool m_filling = false;
};
