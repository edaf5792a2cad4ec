/*
 * Drives the gauge panel and its seven-channel chart from one tick timer, and each tick does one
 * of three things: it shows the live values, plays the next record of the shared log, or does
 * nothing while a record shown from elsewhere holds the dials. play, pause and stop move between
 * live and playback by setting m_playing, m_playPos and m_playCount and by starting or stopping
 * the tick timer. showRecord and endExternalPlayback set m_external. Dial values reach the panel
 * only through setGauge, which skips unchanged values. paintMode colours the dials, chart and
 * texts one blue for live data and another for log records, and a second timer blinks PLAY while a
 * log waits.
 */
#include "PlaybackModel.h"

#include "common/Colors.h"
#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "GaugesControls.h"
#include "link/LinkSession.h"
#include "live/Conversions.h"
#include "live/LiveDisplay.h"
#include "LogFormat.h"
#include "LogStore.h"

namespace {

// Suffix of the water and air captions: the degree sign followed by " C".
const QString degreeC = QString(TextCodec::degreeSign) + QStringLiteral(" C");
// Background of the dials while they follow live data; live() tests the air dial for this colour
// to know whether the live colours are already painted.
constexpr Rgb liveBlue{0, 0, 255};
// Background while a log record is on the dials, whether it was played here or shown from
// elsewhere.
constexpr Rgb playbackBlue{0, 128, 255};

} // namespace

PlaybackModel::PlaybackModel(LinkSession &session, LiveDisplay &live, const LogStore &sharedLog,
                             QObject *parent)
    : QObject(parent), m_session(session), m_live(live), m_shared(sharedLog),
      m_panel(GaugesControls::names())
{
    // The timers only get their intervals and slots here; load() is what starts them.
    m_timer1.setInterval(LogFormat::tickMs);
    m_timer2.setInterval(LogFormat::blinkMs);
    connect(&m_timer1, &QTimer::timeout, this, &PlaybackModel::tick);
    connect(&m_timer2, &QTimer::timeout, this, &PlaybackModel::blink);
    m_chart.setSpan(50);
}

void PlaybackModel::load()
{
    m_panel.setText(GaugesControls::window, QStringLiteral("Quorvanta Data Gauges"));
    m_chart.clear();
    m_chart.setSamplePosition(0);
    // With a shared log, PLAY takes the focus and the blink timer flashes it; without one, pause
    // and stop are disabled and the state reads NO Data.
    if (!m_shared.isEmpty()) {
        m_panel.setEnabled(GaugesControls::playButton, true);
        m_panel.focus(GaugesControls::playButton);
        m_timer2.start();
        m_panel.setText(GaugesControls::playState, QStringLiteral("Push PLAY"));
    } else {
        m_panel.setText(GaugesControls::playState, QStringLiteral("NO Data"));
        m_panel.setEnabled(GaugesControls::pauseButton, false);
        m_panel.setEnabled(GaugesControls::stopButton, false);
    }
    m_panel.setText(GaugesControls::pauseButton, QStringLiteral("PAUS&E"));
    // The play state is reset on every load, so the window opens on live values and not where an
    // earlier playback left off.
    m_playPos = 0;
    m_playCount = 0;
    m_playing = false;
    m_panel.setVisible(GaugesControls::statusPanel, true);
    // The tick timer runs with or without a log, so the dials follow live data from the moment the
    // window opens.
    m_timer1.start();
}

void PlaybackModel::paintMode(bool playback)
{
    const Rgb colour = playback ? playbackBlue : liveBlue;
    for (const char *dial : GaugesControls::dials)
        m_panel.setBack(QLatin1String(dial), colour);
    // The chart takes the colour in the panel's packed form, the dials and texts as an Rgb.
    m_chart.setBackground(ControlPanel::pack(colour));
    m_panel.setFore(GaugesControls::afrDisplay, colour);
    m_panel.setFore(GaugesControls::statusLabel, colour);
}

void PlaybackModel::play()
{
    // Any playback driven from the viewer ends first; endExternalPlayback emits
    // externalPlaybackEnded so that side learns the dials were taken back.
    endExternalPlayback();
    // The blink stops and the button is set back to the normal face, whichever phase the blink was
    // in.
    m_timer2.stop();
    m_panel.setBack(GaugesControls::playButton, Colors::buttonFace);
    m_playing = true;
    // Playback always restarts from the start of the log; the next tick reads the first record.
    m_playPos = 0;
    m_playCount = 0;
    m_chart.clear();
    m_chart.setSamplePosition(0);
    // A chart held by Pause Chart is released so the records show, and Pause Chart stays disabled
    // until playback stops or finishes.
    m_chart.setFrozen(false);
    paintMode(true);
    m_panel.setEnabled(GaugesControls::pauseChartButton, false);
    m_panel.setEnabled(GaugesControls::pauseButton, true);
    m_panel.setEnabled(GaugesControls::stopButton, true);
}

void PlaybackModel::pause()
{
    // Pause acts only during this window's own playback.
    if (!m_playing)
        return;
    // Pausing stops the tick timer, which halts live updates as well as playback; m_playPos is
    // kept, so RESUME goes on with the next record. PLAY stays disabled while paused.
    if (m_timer1.isActive()) {
        m_timer1.stop();
        m_panel.setText(GaugesControls::pauseButton, QStringLiteral("&RESUME"));
        m_panel.setText(GaugesControls::playState, QStringLiteral("PAUSED"));
        m_panel.setEnabled(GaugesControls::playButton, false);
    } else {
        m_timer1.start();
        m_panel.setText(GaugesControls::pauseButton, QStringLiteral("PAUS&E"));
        m_panel.setText(GaugesControls::playState, QString());
        m_panel.setEnabled(GaugesControls::playButton, true);
    }
}

void PlaybackModel::stop()
{
    endExternalPlayback();
    m_playPos = 0;
    m_playCount = 0;
    m_playing = false;
    m_panel.setText(GaugesControls::playState, QStringLiteral("Stopped"));
    m_panel.setText(GaugesControls::recordNumber, QString());
    // The tick timer is started again because a stop after a pause would otherwise leave it
    // stopped; with m_playing false the next tick shows live values.
    m_timer1.start();
    m_chart.clear();
    m_chart.setSamplePosition(0);
    m_panel.setEnabled(GaugesControls::pauseChartButton, true);
    m_panel.setText(GaugesControls::pauseButton, QStringLiteral("PAUS&E"));
    m_panel.setEnabled(GaugesControls::playButton, true);
}

void PlaybackModel::pauseChart()
{
    // A frozen chart takes no samples in live() or present(), while the dials keep updating.
    m_chart.setFrozen(!m_chart.frozen());
}

void PlaybackModel::blink()
{
    // The current background is tested on each call, so the button alternates between red and the
    // normal face at the blink interval.
    const bool red = m_panel.hasBack(GaugesControls::playButton, Colors::red);
    m_panel.setBack(GaugesControls::playButton, red ? Colors::buttonFace : Colors::red);
}

void PlaybackModel::setGauge(const char *dial, double value, const QString &caption, bool always)
{
    const ControlPanel::Handle gauge = m_panel.handle(QLatin1String(dial));
    // A dial that never had a value counts as changed, so the first call always sets one; after
    // that the value is written only when it differs, e.g. 3.4 given twice is written once.
    const bool changed = !gauge->has(ControlPanel::Prop::Value) || gauge->value != value;
    if (changed)
        m_panel.setNumber(gauge, ControlPanel::Prop::Value, value);
    // The caption follows a changed value, and `always` rewrites it even when the number repeats,
    // which live() uses for the injector dial.
    if (changed || always) {
        m_panel.set(gauge, ControlPanel::Prop::CaptionMode, 2);
        m_panel.set(gauge, ControlPanel::Prop::Caption, caption);
    }
}

void PlaybackModel::tick()
{
    if (m_external)
        return; // the viewer's playback holds the dials
    // Playback path: one record per tick, then the state text alternates between empty and
    // PLAYING, so it flashes at the tick rate.
    if (m_playing) {
        playNextRecord();
        const bool blank = !m_panel.text(GaugesControls::playState).isEmpty();
        m_panel.setText(GaugesControls::playState, blank ? QString() : QStringLiteral("PLAYING"));
        // A read record leaves m_playPos at its position + 1, which is at least 1, so 0 here means
        // no record was left, e.g. on the tick after the last record.
        if (m_playPos == 0) {
            m_playing = false;
            m_playCount = 0;
            m_panel.setText(GaugesControls::playState, QStringLiteral("Finished"));
            m_chart.clear();
            m_chart.setSamplePosition(0);
            // Pause Chart was disabled by play(), and the end of the log enables it again.
            m_panel.setEnabled(GaugesControls::pauseChartButton, true);
        }
        return;
    }
    // Neither playback nor a viewer holds the dials, so they follow the live values.
    live();
}

void PlaybackModel::live()
{
    if (!m_panel.hasBack(GaugesControls::airDial, liveBlue))
        paintMode(false);
    // Without a link the dials and chart keep their last values, though the live colours are
    // already restored.
    if (!m_session.linkConnected())
        return;
    LiveValues &v = m_live.values();
    // RPM dial top is 12 when configByte has bit value 4 set, else 10; load dial top is 40 with
    // bit value 2, else 30.
    m_panel.setNumber(m_panel.handle(GaugesControls::rpmDial), ControlPanel::Prop::ScaleTop,
                      (v.configByte & 4) ? 12 : 10);
    m_panel.setNumber(m_panel.handle(GaugesControls::loadDial), ControlPanel::Prop::ScaleTop,
                      (v.configByte & 2) ? 40 : 30);
    const double injector = numberOfText(v.injText);
    // RPM reaches the chart through the text of rpm / 1000, e.g. 3450 gives "3.45" before
    // numberOfText reads it.
    const double rpm = numberOfText(QString::number(v.rpm / 1000.0));
    // Chart channels: 0 rpm in thousands, 1 load, 2 injector, 3 timing, 4 throttle in tenths (tps
    // 85 charts as 8.5), 5 water, 6 air.
    const double samples[7] = {rpm,          double(v.load),  injector,     double(v.timing),
                               v.tps / 10.0, double(v.water), double(v.air)};
    if (!m_chart.frozen()) // "Pause Chart" holds the chart while the dials go on
        for (int channel : {0, 1, 2, 4, 5, 6, 3})
            m_chart.addSample(channel, samples[channel]);

    // The dial moves in thousands while its caption keeps the decoded rpm text.
    setGauge(GaugesControls::rpmDial, v.rpm / 1000.0, v.rpmText);
    setGauge(GaugesControls::loadDial, v.load, v.loadText);
    setGauge(GaugesControls::waterDial, v.water, v.waterText + degreeC);
    setGauge(GaugesControls::airDial, v.air, v.airText + degreeC);
    setGauge(GaugesControls::batteryDial, numberOfText(v.batteryText), v.batteryText + u'v');
    setGauge(GaugesControls::throttleDial, v.tps, v.tpsText + QStringLiteral(" %"));
    setGauge(GaugesControls::timingDial, v.timing, v.timingText + TextCodec::degreeSign);
    // The injector caption is rewritten on every tick even when its number repeats.
    setGauge(GaugesControls::injectorDial, injector, v.injText, true);
    m_panel.setText(GaugesControls::statusLabel, v.statusText);
    m_panel.setText(GaugesControls::afrDisplay, v.afrText);

    // The status fields are refreshed only while the status group is visible; load() makes it
    // visible.
    if (m_panel.isVisible(GaugesControls::statusPanel)) {
        // afrBand works on a copy, and whatever text it leaves there is written back into the live
        // values; the display above was already given the text as it was before this.
        QString afr = v.afrText;
        const int level = Conversions::afrBand(afr);
        v.afrText = afr;
        m_panel.setNumber(m_panel.handle(GaugesControls::afrBar), ControlPanel::Prop::Value, level);
        const char *faults[] = {GaugesControls::mapSensorError, GaugesControls::rpmSensorError,
                                GaugesControls::tpsSensorError, GaugesControls::waterSensorError,
                                GaugesControls::airSensorError, GaugesControls::batteryError};
        // Bits 0 to 5 of errorBits map to the faults in array order; errorBits 5 (binary 101)
        // shows Error for the MAP and TPS sensors and OK... for the other four.
        for (int bit = 0; bit < 6; ++bit)
            m_panel.setText(QLatin1String(faults[bit]), (v.errorBits & (1 << bit))
                                                            ? QStringLiteral("Error")
                                                            : QStringLiteral("OK..."));
        m_panel.setText(GaugesControls::tpsCalError,
                        v.tpsCal ? QStringLiteral("Error") : QStringLiteral("OK..."));
        m_panel.setText(GaugesControls::ecuLabel, v.ecuType);
        // Load source reads T.P.S. when statusBits has bit value 4 set, else MAP; bit value 8
        // drives the aux injector label below.
        m_panel.setText(GaugesControls::loadSourceLabel,
                        (v.statusBits & 4) ? QStringLiteral("T.P.S.") : QStringLiteral("MAP"));
        const auto onOff = [](bool on) {
            return on ? QStringLiteral("ON") : QStringLiteral("OFF");
        };
        m_panel.setText(GaugesControls::auxInputLabel, onOff(v.auxInOn));
        m_panel.setText(GaugesControls::auxOutputLabel, onOff(v.auxOutOn));
        m_panel.setText(GaugesControls::fanLabel, onOff(v.fanOn));
        m_panel.setText(GaugesControls::secondaryInjLabel, onOff(v.injUnitSt));
        m_panel.setText(GaugesControls::auxInjLabel, onOff(v.statusBits & 8));
    }
}

void PlaybackModel::playNextRecord()
{
    // The reader starts at m_playPos, and the record's position + 1 becomes the start for the
    // following tick.
    LogFormat::Reader reader = m_shared.reader(m_playPos);
    const std::optional<LogFormat::Record> record = reader.next();
    // With no record left the position goes back to 0, which tick() takes as the end; the count is
    // kept, so the label shows how many records were played.
    if (!record) {
        m_playPos = 0;
    } else {
        m_playPos = record->position + 1;
        ++m_playCount;
        present(*record);
    }
    m_panel.setText(GaugesControls::recordNumber, QString::number(m_playCount));
}

void PlaybackModel::showRecord(const LogFormat::Record &record, qsizetype number)
{
    // Only the first external record switches modes by stopping this window's playback, clearing
    // the chart and painting playback colours; later ones are only presented. While m_external is
    // set, tick() returns at once.
    if (!m_external) {
        if (m_playing) // the window's own playback gives way
            stop();
        m_external = true;
        m_chart.clear();
        m_chart.setSamplePosition(0);
        paintMode(true);
        m_panel.setText(GaugesControls::playState, QStringLiteral("VIEWER"));
    }
    present(record);
    // The record number comes from the caller; m_playCount is left untouched.
    m_panel.setText(GaugesControls::recordNumber, QString::number(number));
}

void PlaybackModel::endExternalPlayback()
{
    // Without external playback this returns with no signal, so play() and stop() can call it
    // unconditionally.
    if (!m_external)
        return;
    m_external = false;
    m_chart.clear();
    m_chart.setSamplePosition(0);
    m_panel.setText(GaugesControls::playState, QStringLiteral("Stopped"));
    m_panel.setText(GaugesControls::recordNumber, QString());
    emit externalPlaybackEnded();
}

void PlaybackModel::present(const LogFormat::Record &record)
{
    using namespace LogFormat;
    // n(k) is the numeric value of field k; the RPM dial gets thousands while its caption is the
    // shortest text of the raw value, e.g. 3450 shows 3.45 on the dial with caption 3450.
    const auto n = [&](int k) { return record.number(k); };
    const QString number1 = shortestText(n(Rpm));
    setGauge(GaugesControls::rpmDial, n(Rpm) / 1000, number1);
    setGauge(GaugesControls::loadDial, n(Load), record.field(Load).toString());
    setGauge(GaugesControls::throttleDial, n(Tps), shortestText(n(Tps)) + QStringLiteral(" %"));
    setGauge(GaugesControls::timingDial, n(Timing),
             shortestText(n(Timing)) + TextCodec::degreeSign);
    setGauge(GaugesControls::injectorDial, n(Output), record.field(Output).toString());
    setGauge(GaugesControls::waterDial, n(Water), shortestText(n(Water)) + degreeC);
    setGauge(GaugesControls::airDial, n(Air), shortestText(n(Air)) + degreeC);
    if (!m_chart.frozen()) {
        // Same channel layout as live(): rpm in thousands and throttle in tenths.
        const double samples[7] = {n(Rpm) / 1000, n(Load),  n(Output), n(Timing),
                                   n(Tps) / 10,   n(Water), n(Air)};
        for (int channel : {0, 1, 4, 3, 2, 5, 6})
            m_chart.addSample(channel, samples[channel]);
    }
    setGauge(GaugesControls::batteryDial, n(Battery), shortestText(n(Battery)) + u'v');
    // The AFR display uses the field's number, while the bar gets the band of a copy of the
    // field's text.
    QString afr = record.field(Afr).toString();
    m_panel.setText(GaugesControls::afrDisplay, shortestText(n(Afr)));
    m_panel.setNumber(m_panel.handle(GaugesControls::afrBar), ControlPanel::Prop::Value,
                      Conversions::afrBand(afr));
    m_panel.setText(GaugesControls::statusLabel, record.field(Status).toString());
}
