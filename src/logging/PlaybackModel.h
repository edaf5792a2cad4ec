#pragma once

#include "common/ControlPanel.h"
#include "live/StripChartModel.h"
#include "LogFormat.h"

#include <QObject>
#include <QTimer>

class LinkSession;
class LiveDisplay;
class LogStore;

// The gauges window (Form3) without the window: eight dials, the air/fuel display and bar, a
// seven-channel chart and the ECU status panel, following the live values every 175 ms, or
// playing the shared log back one record a tick (PLAY, PAUS&E / &RESUME, &STOP LOG,
// Pause &Chart).
class PlaybackModel : public QObject
{
    Q_OBJECT
public:
    PlaybackModel(LinkSession &session, LiveDisplay &live, const LogStore &sharedLog,
                  QObject *parent = nullptr);

    ControlPanel &panel() { return m_panel; }
    StripChartModel &chart() { return m_chart; }
    QTimer &tickTimer() { return m_timer1; }
    QTimer &blinkTimer() { return m_timer2; }
    bool playing() const { return m_playing; }
    int playCount() const { return m_playCount; }

    void load();
    void play();
    void pause();
    void stop();
    void pauseChart();
    void tick();
    void blink();
    // A record played from elsewhere (the log viewer's playback): shown as the window's own
    // playback shows one (which stops for it), and the live values stay off the dials until
    // it ends. The window's own PLAY or STOP LOG ends it too, and says so.
    void showRecord(const LogFormat::Record &record, qsizetype number);
    void endExternalPlayback();
    bool externalPlayback() const { return m_external; }

signals:
    // The window's own playback took the dials back from the one elsewhere.
    void externalPlaybackEnded();

private:
    void paintMode(bool playback);
    void setGauge(const char *dial, double value, const QString &caption, bool always = false);
    void live();
    void playNextRecord();
    void present(const LogFormat::Record &record);

    LinkSession &m_session;
    LiveDisplay &m_live;
    const LogStore &m_shared;
    ControlPanel m_panel;
    StripChartModel m_chart;
    QTimer m_timer1;
    QTimer m_timer2;
    bool m_playing = false;
    qsizetype m_playPos = 0;
    int m_playCount = 0;
    bool m_external = false;
};
