#include "PlaybackModel.h"

#include "common/Colors.h"
#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "link/LinkSession.h"
#include "live/Conversions.h"
#include "live/LiveDisplay.h"
#include "LogFormat.h"

namespace {

const QString degreeC = QString(TextCodec::degreeSign) + QStringLiteral(" C");
constexpr Rgb liveBlue{0, 0, 255};
constexpr Rgb playbackBlue{0, 128, 255};
const char *const gauges[] = {"Car1", "Car2", "Car3", "Car4", "Car5", "Car6", "Car7", "Car8"};

} // namespace

PlaybackModel::PlaybackModel(LinkSession &session, LiveDisplay &live, const QString &sharedLogText,
                             QObject *parent)
    : QObject(parent), m_session(session), m_live(live), m_sharedLogText(sharedLogText)
{
    m_timer1.setInterval(tickMs);
    m_timer2.setInterval(blinkMs);
    connect(&m_timer1, &QTimer::timeout, this, &PlaybackModel::tick);
    connect(&m_timer2, &QTimer::timeout, this, &PlaybackModel::blink);
    m_chart.setSpan(50);
}

void PlaybackModel::load()
{
    m_panel.setText(QStringLiteral("Form3"), QStringLiteral("Quorvanta Data Gauges"));
    m_chart.clear();
    m_chart.setSamplePosition(0);
    if (!m_sharedLogText.isEmpty()) {
        m_panel.setEnabled(QStringLiteral("PLAY"), true);
        m_panel.focus(QStringLiteral("PLAY"));
        m_timer2.start();
        m_panel.setText(QStringLiteral("PLAY_label"), QStringLiteral("Push PLAY"));
    } else {
        m_panel.setText(QStringLiteral("PLAY_label"), QStringLiteral("NO Data"));
        m_panel.setEnabled(QStringLiteral("Pause"), false);
        m_panel.setEnabled(QStringLiteral("STOP_Log"), false);
    }
    m_panel.setText(QStringLiteral("Pause"), QStringLiteral("PAUS&E"));
    m_playPos = 0;
    m_playCount = 0;
    m_playing = false;
    m_panel.setVisible(QStringLiteral("ECUstatus"), true);
    m_timer1.start();
}

void PlaybackModel::paintMode(bool playback)
{
    const Rgb colour = playback ? playbackBlue : liveBlue;
    for (const char *dial : gauges)
        m_panel.setBack(QLatin1String(dial), colour);
    m_chart.setBackground(uint((colour.red << 16) | (colour.green << 8) | colour.blue));
    m_panel.setFore(QStringLiteral("AFR_DISplay"), colour);
    m_panel.setFore(QStringLiteral("Status_Label"), colour);
}

void PlaybackModel::play()
{
    m_timer2.stop();
    m_panel.setBack(QStringLiteral("PLAY"), Colors::buttonFace);
    m_playing = true;
    m_playPos = 0;
    m_playCount = 0;
    m_chart.clear();
    m_chart.setSamplePosition(0);
    m_chart.setFrozen(false);
    paintMode(true);
    m_panel.setEnabled(QStringLiteral("Pause_Chart"), false);
    m_panel.setEnabled(QStringLiteral("Pause"), true);
    m_panel.setEnabled(QStringLiteral("STOP_Log"), true);
}

void PlaybackModel::pause()
{
    if (!m_playing)
        return;
    if (m_timer1.isActive()) {
        m_timer1.stop();
        m_panel.setText(QStringLiteral("Pause"), QStringLiteral("&RESUME"));
        m_panel.setText(QStringLiteral("PLAY_label"), QStringLiteral("PAUSED"));
        m_panel.setEnabled(QStringLiteral("PLAY"), false);
    } else {
        m_timer1.start();
        m_panel.setText(QStringLiteral("Pause"), QStringLiteral("PAUS&E"));
        m_panel.setText(QStringLiteral("PLAY_label"), QString());
        m_panel.setEnabled(QStringLiteral("PLAY"), true);
    }
}

void PlaybackModel::stop()
{
    m_playPos = 0;
    m_playCount = 0;
    m_playing = false;
    m_panel.setText(QStringLiteral("PLAY_label"), QStringLiteral("Stopped"));
    m_panel.setText(QStringLiteral("Note"), QString());
    m_timer1.start();
    m_chart.clear();
    m_chart.setSamplePosition(0);
    m_panel.setEnabled(QStringLiteral("Pause_Chart"), true);
    m_panel.setText(QStringLiteral("Pause"), QStringLiteral("PAUS&E"));
    m_panel.setEnabled(QStringLiteral("PLAY"), true);
}

void PlaybackModel::pauseChart()
{
    m_chart.setFrozen(!m_chart.frozen());
}

void PlaybackModel::blink()
{
    const bool red = m_panel.hasBack(QStringLiteral("PLAY"), Colors::red);
    m_panel.setBack(QStringLiteral("PLAY"), red ? Colors::buttonFace : Colors::red);
}

void PlaybackModel::setGauge(const char *dial, double value, const QString &caption, bool always)
{
    const ControlPanel::Handle gauge = m_panel.handle(QLatin1String(dial));
    const bool changed = !gauge->has(ControlPanel::Prop::Value) || gauge->value != value;
    if (changed)
        m_panel.setNumber(gauge, ControlPanel::Prop::Value, value);
    if (changed || always) {
        m_panel.set(gauge, ControlPanel::Prop::CaptionMode, 2);
        m_panel.set(gauge, ControlPanel::Prop::Caption, caption);
    }
}

void PlaybackModel::tick()
{
    if (m_playing) {
        playNextRecord();
        const bool blank = !m_panel.text(QStringLiteral("PLAY_label")).isEmpty();
        m_panel.setText(QStringLiteral("PLAY_label"), blank ? QString() : QStringLiteral("PLAYING"));
        if (m_playPos == 0) {
            m_playing = false;
            m_playCount = 0;
            m_panel.setText(QStringLiteral("PLAY_label"), QStringLiteral("Finished"));
            m_chart.clear();
            m_chart.setSamplePosition(0);
            m_panel.setEnabled(QStringLiteral("Pause_Chart"), true);
        }
        return;
    }
    live();
}

void PlaybackModel::live()
{
    if (!m_panel.hasBack(QStringLiteral("Car2"), liveBlue))
        paintMode(false);
    if (!m_session.linkConnected())
        return;
    LiveValues &v = m_live.values();
    m_panel.setNumber(m_panel.handle(QStringLiteral("Car1")), ControlPanel::Prop::ScaleTop,
                      (v.configByte & 4) ? 12 : 10);
    m_panel.setNumber(m_panel.handle(QStringLiteral("Car7")), ControlPanel::Prop::ScaleTop,
                      (v.configByte & 2) ? 40 : 30);
    const double injector = numberOfText(v.injText);
    const double rpm = numberOfText(QString::number(v.rpm / 1000.0));
    const double samples[7] = {rpm,           double(v.load),  injector,      double(v.timing),
                               v.tps / 10.0,  double(v.water), double(v.air)};
    for (int channel : {0, 1, 2, 4, 5, 6, 3})
        m_chart.addSample(channel, samples[channel]);

    setGauge("Car1", v.rpm / 1000.0, v.rpmText);
    setGauge("Car7", v.load, v.loadText);
    setGauge("Car3", v.water, v.waterText + degreeC);
    setGauge("Car2", v.air, v.airText + degreeC);
    setGauge("Car4", numberOfText(v.batteryText), v.batteryText + u'v');
    setGauge("Car5", v.tps, v.tpsText + QStringLiteral(" %"));
    setGauge("Car6", v.timing, v.timingText + TextCodec::degreeSign);
    setGauge("Car8", injector, v.injText, true);
    m_panel.setText(QStringLiteral("Status_Label"), v.statusText);
    m_panel.setText(QStringLiteral("AFR_DISplay"), v.afrText);

    if (m_panel.isVisible(QStringLiteral("ECUstatus"))) {
        QString afr = v.afrText;
        const int level = Conversions::afrBand(afr);
        v.afrText = afr;
        m_panel.setNumber(m_panel.handle(QStringLiteral("LEDafr")), ControlPanel::Prop::Value,
                          level);
        const char *faults[] = {"ERROR_Map", "ERROR_Rpm", "ERROR_Tps", "ERROR_Wat", "ERROR_Air",
                                "ERROR_Bat"};
        for (int bit = 0; bit < 6; ++bit)
            m_panel.setText(QLatin1String(faults[bit]), (v.errorBits & (1 << bit))
                                                            ? QStringLiteral("Error")
                                                            : QStringLiteral("OK..."));
        m_panel.setText(QStringLiteral("ERROR_TPScal"),
                        v.tpsCal ? QStringLiteral("Error") : QStringLiteral("OK..."));
        m_panel.setText(QStringLiteral("ECU_label"), v.ecuType);
        m_panel.setText(QStringLiteral("Prog_label"),
                        (v.statusBits & 4) ? QStringLiteral("T.P.S.") : QStringLiteral("MAP"));
        const auto onOff = [](bool on) { return on ? QStringLiteral("ON") : QStringLiteral("OFF"); };
        m_panel.setText(QStringLiteral("AUXinp_label"), onOff(v.auxInOn));
        m_panel.setText(QStringLiteral("AUXout_label"), onOff(v.auxOutOn));
        m_panel.setText(QStringLiteral("FanON_Label"), onOff(v.fanOn));
        m_panel.setText(QStringLiteral("SecON_label"), onOff(v.injUnitSt));
        m_panel.setText(QStringLiteral("AuxINJ_label"), onOff(v.statusBits & 8));
    }
}

void PlaybackModel::playNextRecord()
{
    LogFormat::Reader reader(m_sharedLogText, m_playPos);
    const std::optional<LogFormat::Record> record = reader.next();
    if (!record) {
        m_playPos = 0;
    } else {
        using namespace LogFormat;
        m_playPos = record->position + 1;
        ++m_playCount;
        const auto n = [&](int k) { return record->number(k); };
        const QString number1 = shortestText(n(Rpm));
        setGauge("Car1", n(Rpm) / 1000, number1);
        m_chart.addSample(0, n(Rpm) / 1000);
        setGauge("Car7", n(Load), record->field(Load).toString());
        m_chart.addSample(1, n(Load));
        setGauge("Car5", n(Tps), shortestText(n(Tps)) + QStringLiteral(" %"));
        m_chart.addSample(4, n(Tps) / 10);
        setGauge("Car6", n(Timing), shortestText(n(Timing)) + TextCodec::degreeSign);
        m_chart.addSample(3, n(Timing));
        setGauge("Car8", n(Output), record->field(Output).toString());
        m_chart.addSample(2, n(Output));
        setGauge("Car3", n(Water), shortestText(n(Water)) + degreeC);
        m_chart.addSample(5, n(Water));
        setGauge("Car2", n(Air), shortestText(n(Air)) + degreeC);
        m_chart.addSample(6, n(Air));
        setGauge("Car4", n(Battery), shortestText(n(Battery)) + u'v');
        QString afr = record->field(Afr).toString();
        m_panel.setText(QStringLiteral("AFR_DISplay"), shortestText(n(Afr)));
        m_panel.setNumber(m_panel.handle(QStringLiteral("LEDafr")), ControlPanel::Prop::Value,
                          Conversions::afrBand(afr));
        m_panel.setText(QStringLiteral("Status_Label"), record->field(Status).toString());
    }
    m_panel.setText(QStringLiteral("Note"), QString::number(m_playCount));
}
