#pragma once

#include "common/ui/SatelliteWindow.h"
#include "recording/RecordingData.h"

#include <functional>
#include <memory>

class Operator;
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
// finding the spikes in an hour of driving. Channels shown or hidden, zoom, pan and fit, the
// markers where the status or error words change, a cursor with every shown channel's value,
// the minimum, maximum and mean over the visible range, the visible range exported as CSV,
// playback onto the gauges at a chosen speed, and where the engine ran in the fuel map.
class LogViewer : public SatelliteWindow
{
    Q_OBJECT
public:
    struct Sources
    {
        QString recordingsFolder;
        QString logsFolder;
        // The fuel map's RPM and load site labels as the table view shows them (16 each; an
        // empty list shows site numbers).
        std::function<std::pair<QStringList, QStringList>()> siteLabels;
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
    QString unitOf(int channel) const;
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
    QString m_summary;
    bool m_filling = false;
};
