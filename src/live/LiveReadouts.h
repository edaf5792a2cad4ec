#pragma once

#include "LiveValues.h"

#include <QObject>
#include <QString>

#include <array>

// The live values as the main screen's readouts show them: the data frame's texts (labels,
// on/off words, sensor faults, the ECU type), the air/fuel display, the throttle bar and the
// ten gauge dials with their captions, alarms and scales. It keeps what is shown, so a capture
// copies the texts the tuner sees and a dial is written only when its value changes; a view
// paints it.
class LiveReadouts : public QObject
{
    Q_OBJECT
public:
    // The data frame's texts, in the order the display writes them.
    enum class Text {
        Rpm,
        Load,
        Oil,
        Tps,
        FuelPress,
        Flex,
        Afr,
        Alarms,
        Page,
        Ref,
        AuxPort,
        AuxInj,
        Pwm,
        AuxAir,
        RunningRef,
        AuxInput,
        AuxOutput,
        Fan,
        AuxInput2,
        Memory,
        MapFault,
        RpmFault,
        TpsFault,
        WaterFault,
        AirFault,
        BatteryFault,
        TpsCalFault,
        Ecu,
        Errors,
    };
    static constexpr int textCount = int(Text::Errors) + 1;

    // The gauge dials, in the order captures take them.
    enum class Dial {
        Rpm,
        Load,
        Water,
        Air,
        Battery,
        Timing,
        Injector,
        AuxInjector,
        Oil,
        FuelPress
    };
    static constexpr int dialCount = 10;
    enum class Tone { None, Connected, Alarm, Disconnected }; // dark grey, red, light blue
    struct DialState
    {
        double value = 0;
        bool valueSet = false; // written at least once
        QString caption;
        int captionMode = 0;
        bool captionSet = false;
        Tone tone = Tone::None;
        double scaleTop = 0, upperMark = 0, lowerMark = 0;
        bool scaleSet = false;
        bool shown = true;
    };
    struct AfrDisplay
    {
        double value = 0;
        bool set = false;
        QString text;
    };

    using QObject::QObject;

    // Shows the values; the air/fuel band check tidies the AFR text.
    void show(LiveValues &values);

    const QString &text(Text text) const { return m_texts[size_t(text)]; }
    const DialState &dial(int dial) const { return m_dials[size_t(dial)]; }
    const AfrDisplay &afrDisplay() const { return m_afr; }
    int tpsBar() const { return m_tpsBar; }

    // A capture's or a clear's caption under a dial.
    void setCaption(int dial, int captionMode, const QString &caption);
    // The session's layouts: every dial on dark grey (connected) or light blue (the link off).
    void showConnected();
    void showDisconnected();

    // What dial `dial` shows for the values.
    struct DialReading
    {
        double value;
        QString caption;
    };
    static DialReading dialReading(int dial, const LiveValues &values);
    static double dialValue(int dial, const LiveValues &values);
    static QString dialCaption(int dial, const LiveValues &values);

signals:
    // The texts, dials, display and bar were shown.
    void shown();
    // A dial's caption or tone changed outside show().
    void dialChanged(int dial);

private:
    void setDial(int dial, const LiveValues &values);
    void setTones(Tone tone);

    std::array<QString, textCount> m_texts;
    std::array<DialState, dialCount> m_dials;
    AfrDisplay m_afr;
    int m_tpsBar = 0;
    int m_runningRefShown = 0; // the number the running REF point's text holds
};
