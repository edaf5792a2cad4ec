#include "LiveReadouts.h"

#include "common/MainControls.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "Conversions.h"

namespace {

const QString degreeC = QString(TextCodec::degreeSign) + QStringLiteral(" C");

} // namespace

LiveReadouts::LiveReadouts(ControlPanel &panel) : m_panel(panel)
{
    const auto h = [&panel](const char *name) { return panel.handle(QLatin1String(name)); };
    const char *labels[] = {
        MainControls::rpmLabel, MainControls::loadLabel,      MainControls::oilLabel,
        MainControls::tpsLabel, MainControls::fuelPressLabel, MainControls::flexLabel,
        MainControls::afrLabel, MainControls::alarmsLabel,    MainControls::pageLabel,
        MainControls::refLabel, MainControls::auxPortLabel,   MainControls::auxInjLabel,
        MainControls::pwmLabel, MainControls::auxAirLabel};
    for (int i = 0; i < 14; ++i)
        m_labels[i] = h(labels[i]);
    const char *onOff[] = {MainControls::auxInputLabel, MainControls::auxOutputLabel,
                           MainControls::fanLabel, MainControls::auxInput2Label,
                           MainControls::memoryLabel};
    for (int i = 0; i < 5; ++i)
        m_onOff[i] = h(onOff[i]);
    const char *faults[] = {MainControls::mapSensorError, MainControls::rpmSensorError,
                            MainControls::tpsSensorError, MainControls::waterSensorError,
                            MainControls::airSensorError, MainControls::batteryError,
                            MainControls::tpsCalError};
    for (int i = 0; i < 7; ++i)
        m_faults[i] = h(faults[i]);
    m_runningLabel = h(MainControls::runningRefLabel);
    m_ecuLabel = h(MainControls::ecuLabel);
    m_errorsLabel = h(MainControls::errorsLabel);
    m_afrDisplay = h(MainControls::afrDisplay);
    m_tpsBar = h(MainControls::tpsBar);
    for (int i = 0; i < 10; ++i)
        m_dials[i] = h(MainControls::dials[i]);
}

LiveReadouts::DialReading LiveReadouts::dialReading(int dial, const LiveValues &v)
{
    switch (dial) {
    case 0:
        return {v.rpm / 1000.0, v.rpmText};
    case 1:
        return {double(v.load), v.loadText};
    case 2:
        return {double(v.water), v.waterText + degreeC};
    case 3:
        return {double(v.air), v.airText + degreeC};
    case 4:
        return {numberOfText(v.batteryText), v.batteryText + u'v'};
    case 5:
        return {double(v.timing), v.timingText + TextCodec::degreeSign};
    case 6:
        return {numberOfText(v.injText), v.injText};
    case 7:
        return {numberOfText(v.auxInjText), v.auxInjText};
    case 8:
        return {numberOfText(v.oilText), v.oilText};
    case 9:
        return {numberOfText(v.fuelPressText), v.fuelPressText};
    default:
        return {0, QString()};
    }
}

void LiveReadouts::setDial(Handle dial, const DialReading &reading)
{
    // A captured caption stays until the value changes.
    if (dial->has(ControlPanel::Prop::Value) && dial->value == reading.value)
        return;
    m_panel.setNumber(dial, ControlPanel::Prop::Value, reading.value);
    m_panel.set(dial, ControlPanel::Prop::CaptionMode, 2);
    m_panel.set(dial, ControlPanel::Prop::Caption, reading.caption);
}

void LiveReadouts::setDialAlarm(Handle dial, bool alarm)
{
    m_panel.setBack(dial, alarm ? Colors::red : Colors::darkGrey);
}

void LiveReadouts::show(LiveValues &v)
{
    const QString texts[14] = {
        v.rpmText,       v.loadText,     v.oilText,     v.tpsText + QStringLiteral(" %"),
        v.fuelPressText, v.flexText,     v.afrText,     v.alarmsText,
        v.pageText,      v.refPointText, v.auxPortText, v.auxInjText,
        v.pwmText,       v.auxAirText};
    for (int i = 0; i < 14; ++i)
        m_panel.setText(m_labels[i], texts[i]);
    m_panel.setText(m_runningLabel, QString::number(v.runningRefPoint));

    const auto onOff = [](bool on) { return on ? QStringLiteral("ON") : QString(); };
    m_panel.setText(m_onOff[0], onOff(v.auxInOn));
    m_panel.setText(m_onOff[1], onOff(v.auxOutOn));
    m_panel.setText(m_onOff[2], onOff(v.fanOn));
    m_panel.setText(m_onOff[3], onOff(v.statusBits & 8));
    m_panel.setText(m_onOff[4], (v.statusBits & 16) ? QStringLiteral("Program 2")
                                                    : QStringLiteral("Program 1"));

    const auto fault = [](bool bad) {
        return bad ? QStringLiteral("Error") : QStringLiteral("OK...");
    };
    for (int bit = 0; bit < 6; ++bit)
        m_panel.setText(m_faults[bit], fault(v.errorBits & (1 << bit)));
    m_panel.setText(m_faults[6], fault(v.tpsCal));

    m_panel.setText(m_ecuLabel, v.halfRate() ? v.ecuType + QStringLiteral(" - Inj/2") : v.ecuType);

    setDialAlarm(m_dials[0], v.alarmBits & 32);
    setDialAlarm(m_dials[1], v.outputBits & 16);
    setDialAlarm(m_dials[2], v.alarmBits & 2);
    for (int i = 0; i < 10; ++i)
        setDial(m_dials[i], dialReading(i, v));

    const double afr = numberOfText(v.afrText);
    if (!m_afrDisplay->has(ControlPanel::Prop::Value) || m_afrDisplay->value != afr) {
        m_panel.setNumber(m_afrDisplay, ControlPanel::Prop::Value, afr);
        m_panel.setText(m_afrDisplay, v.afrText);
    }
    Conversions::afrBand(v.afrText);

    m_panel.setText(m_errorsLabel, v.errorBits == 64 ? QStringLiteral("Ok") : v.errorText);
    m_panel.setNumber(m_tpsBar, ControlPanel::Prop::Value, v.tpsCal ? 0 : v.tps / 5 + 1);

    static constexpr struct
    {
        double top, upper, lower;
    } rpmScales[] = {{9, 8, 7}, {12, 11, 10}, {10, 9, 8}, {8, 7, 6.5}},
      loadScales[] = {{20, 15, 10}, {30, 25, 20}, {40, 35, 30}, {15, 10, 5}};
    const auto scale = [this](Handle dial, double top, double upper, double lower) {
        m_panel.setNumber(dial, ControlPanel::Prop::ScaleTop, top);
        m_panel.setNumber(dial, ControlPanel::Prop::UpperMark, upper);
        m_panel.setNumber(dial, ControlPanel::Prop::LowerMark, lower);
    };
    const auto &r = rpmScales[v.rpmRange() / 4];
    scale(m_dials[0], r.top, r.upper, r.lower);
    const auto &l = loadScales[v.mapSensorType()];
    scale(m_dials[1], l.top, l.upper, l.lower);

    const bool extraDials = v.ecuType == u"4" || v.ecuType == u"A";
    m_panel.setVisible(m_dials[8], extraDials);
    m_panel.setVisible(m_dials[9], extraDials);
}
