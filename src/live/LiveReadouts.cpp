/*
 * Turns a LiveValues record into the readouts' kept texts, dial states, tones and scales. show()
 * runs once per screen. It updates the named texts through assign and sets alarm tones on the RPM,
 * load and water dials. It then refreshes every dial through setDial, records the AFR and picks
 * the RPM and load scale marks before emitting shown. dialValue and dialCaption map a dial index
 * to its number and caption and serve dialReading. setCaption and setTones change dial states
 * outside show and emit dialChanged for each dial.
 */
#include "LiveReadouts.h"

#include "common/TextCodec.h"
#include "common/TextNumber.h"
#include "Conversions.h"

namespace {

const QString degreeC = QString(TextCodec::degreeSign) + QStringLiteral(" C");

// Writes a text only when it differs: the readouts keep their strings between screens.
void assign(QString &kept, const QString &text)
{
    if (kept != text)
        kept = text;
}

} // namespace

double LiveReadouts::dialValue(int dial, const LiveValues &v)
{
    switch (Dial(dial)) {
    case Dial::Rpm:
        // RPM dials show thousands: 3320 gives 3.32.
        return v.rpm / 1000.0;
    case Dial::Load:
        return double(v.load);
    case Dial::Water:
        return double(v.water);
    case Dial::Air:
        return double(v.air);
    case Dial::Battery:
        return numberOfText(v.batteryText);
    case Dial::Timing:
        return double(v.timing);
    case Dial::Injector:
        return numberOfText(v.injText);
    case Dial::AuxInjector:
        return numberOfText(v.auxInjText);
    case Dial::Oil:
        return numberOfText(v.oilText);
    case Dial::FuelPress:
        return numberOfText(v.fuelPressText);
    }
    // An index outside the Dial values gives 0.
    return 0;
}

QString LiveReadouts::dialCaption(int dial, const LiveValues &v)
{
    switch (Dial(dial)) {
    case Dial::Rpm:
        return v.rpmText;
    case Dial::Load:
        return v.loadText;
    case Dial::Water:
        return v.waterText + degreeC;
    case Dial::Air:
        return v.airText + degreeC;
    case Dial::Battery:
        return v.batteryText + u'v';
    case Dial::Timing:
        return v.timingText + TextCodec::degreeSign;
    case Dial::Injector:
        return v.injText;
    case Dial::AuxInjector:
        return v.auxInjText;
    case Dial::Oil:
        return v.oilText;
    case Dial::FuelPress:
        return v.fuelPressText;
    }
    return QString();
}

LiveReadouts::DialReading LiveReadouts::dialReading(int dial, const LiveValues &v)
{
    return {dialValue(dial, v), dialCaption(dial, v)};
}

void LiveReadouts::setDial(int i, const LiveValues &v)
{
    // A captured caption stays until the value changes; the caption's text is made only then.
    DialState &dial = m_dials[size_t(i)];
    const double value = dialValue(i, v);
    // The first call always writes, because valueSet starts false; no signal is sent here, since
    // show() emits shown afterwards.
    if (dial.valueSet && dial.value == value)
        return;
    dial.value = value;
    dial.valueSet = true;
    // A value change sets caption mode 2 again, replacing any caption set by setCaption.
    dial.captionMode = 2;
    dial.caption = dialCaption(i, v);
    dial.captionSet = true;
}

void LiveReadouts::setCaption(int dial, int captionMode, const QString &caption)
{
    DialState &d = m_dials[size_t(dial)];
    d.captionMode = captionMode;
    d.caption = caption;
    d.captionSet = true;
    emit dialChanged(dial);
}

void LiveReadouts::setTones(Tone tone)
{
    for (int i = 0; i < dialCount; ++i) {
        m_dials[size_t(i)].tone = tone;
        emit dialChanged(i);
    }
}

void LiveReadouts::showConnected()
{
    setTones(Tone::Connected);
}

void LiveReadouts::showDisconnected()
{
    setTones(Tone::Disconnected);
}

void LiveReadouts::show(LiveValues &v)
{
    const auto set = [this](Text t, const QString &text) { assign(m_texts[size_t(t)], text); };
    set(Text::Rpm, v.rpmText);
    set(Text::Load, v.loadText);
    set(Text::Oil, v.oilText);
    // The throttle's text with its unit: made anew only when the value's text moved.
    QString &tps = m_texts[size_t(Text::Tps)];
    // The kept text is the value text plus " %", two characters longer, so "45 %" stays as long as
    // the text is still "45".
    if (tps.size() != v.tpsText.size() + 2 || QStringView(tps).left(v.tpsText.size()) != v.tpsText)
        tps = v.tpsText + QStringLiteral(" %");
    set(Text::FuelPress, v.fuelPressText);
    set(Text::Flex, v.flexText);
    set(Text::Afr, v.afrText);
    set(Text::Alarms, v.alarmsText);
    set(Text::Page, v.pageText);
    set(Text::Ref, v.refPointText);
    set(Text::AuxPort, v.auxPortText);
    set(Text::AuxInj, v.auxInjText);
    set(Text::Pwm, v.pwmText);
    set(Text::AuxAir, v.auxAirText);
    // The null check forces a first write even when the point equals the initial shown value.
    if (m_runningRefShown != v.runningRefPoint || m_texts[size_t(Text::RunningRef)].isNull()) {
        m_runningRefShown = v.runningRefPoint;
        m_texts[size_t(Text::RunningRef)] = QString::number(v.runningRefPoint);
    }

    const auto onOff = [](bool on) { return on ? QStringLiteral("ON") : QString(); };
    set(Text::AuxInput, onOff(v.auxInOn));
    set(Text::AuxOutput, onOff(v.auxOutOn));
    set(Text::Fan, onOff(v.fanOn));
    set(Text::AuxInput2, onOff(v.statusBits & 8));
    set(Text::Memory,
        (v.statusBits & 16) ? QStringLiteral("Program 2") : QStringLiteral("Program 1"));

    const auto fault = [](bool bad) {
        return bad ? QStringLiteral("Error") : QStringLiteral("OK...");
    };
    // Fault bits 0 to 5 map onto the six Text entries from MapFault in enum order.
    for (int bit = 0; bit < 6; ++bit)
        set(Text(int(Text::MapFault) + bit), fault(v.errorBits & (1 << bit)));
    set(Text::TpsCalFault, fault(v.tpsCal));
    set(Text::Ecu, v.halfRate() ? v.ecuType + QStringLiteral(" - Inj/2") : v.ecuType);

    const auto alarm = [](bool on) { return on ? Tone::Alarm : Tone::Connected; };
    // These tones are set before setDial, which leaves the tone alone.
    m_dials[size_t(Dial::Rpm)].tone = alarm(v.alarmBits & 32);
    m_dials[size_t(Dial::Load)].tone = alarm(v.outputBits & 16);
    m_dials[size_t(Dial::Water)].tone = alarm(v.alarmBits & 2);
    for (int i = 0; i < dialCount; ++i)
        setDial(i, v);

    const double afr = numberOfText(v.afrText);
    // The AFR is recorded only when its number changes, and always from the text as decoded.
    if (!m_afr.set || m_afr.value != afr) {
        m_afr = {afr, true, v.afrText};
    }
    // The band is not used here; the call rewrites v.afrText in place as its shortest decimal
    // text, after the raw text was recorded above.
    Conversions::afrBand(v.afrText);

    set(Text::Errors, v.errorBits == 64 ? QStringLiteral("Ok") : v.errorText);
    // Integer steps of 5: TPS 47 gives bar 10; calibration empties the bar.
    m_tpsBar = v.tpsCal ? 0 : v.tps / 5 + 1;

    static constexpr struct
    {
        double top, upper, lower;
    } rpmScales[] = {{9, 8, 7}, {12, 11, 10}, {10, 9, 8}, {8, 7, 6.5}},
      loadScales[] = {{20, 15, 10}, {30, 25, 20}, {40, 35, 30}, {15, 10, 5}};
    const auto scale = [](DialState &dial, const auto &s) {
        dial.scaleTop = s.top;
        dial.upperMark = s.upper;
        dial.lowerMark = s.lower;
        dial.scaleSet = true;
    };
    // rpmRange 8 picks row 2 (top 10, marks 9 and 8); the range must stay below 16 and the MAP
    // sensor type below 4 to index inside the rows.
    scale(m_dials[size_t(Dial::Rpm)], rpmScales[v.rpmRange() / 4]);
    scale(m_dials[size_t(Dial::Load)], loadScales[v.mapSensorType()]);

    // Oil and fuel pressure dials show only for ECU types "4" and "A".
    const bool extraDials = v.ecuType == u"4" || v.ecuType == u"A";
    m_dials[size_t(Dial::Oil)].shown = extraDials;
    m_dials[size_t(Dial::FuelPress)].shown = extraDials;
    emit shown();
}
