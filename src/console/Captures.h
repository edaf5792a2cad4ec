#pragma once

#include <QObject>
#include <QString>

#include <array>

class LinkSession;
class LiveDisplay;
class ProgrammerDisplay;
class StripChartModel;

// The live readouts of a moment kept in view: Space copies every live readout's text into the
// capture beside it and writes the moment's values into the captions of the ten gauge dials;
// Shift, Ctrl and the disconnected layout clear them. Also the REF-point strip chart's cursor
// readout (legends 9 and 10) and the hold of its cursor under the mouse. The captured texts
// are typed state; a view paints them.
class Captures : public QObject
{
    Q_OBJECT
public:
    // The captures, in the order a capture fills them; Output is only ever emptied.
    enum class Slot {
        RunningRef,
        Rpm,
        Load,
        FuelPress,
        Tps,
        Oil,
        Flex,
        Afr,
        Alarms,
        AuxAir,
        Pwm,
        AuxPort,
        AuxInj,
        Status,
        Errors,
        Output,
    };
    static constexpr int slotCount = int(Slot::Output) + 1;

    Captures(LinkSession &session, LiveDisplay &live, ProgrammerDisplay &display,
             StripChartModel &chart, QObject *parent = nullptr);

    void capture();
    void clear();
    const QString &text(Slot slot) const { return m_texts[size_t(slot)]; }
    // The strip chart's cursor moved (by the mouse or by the page display).
    void cursorMoved(int sample);
    // The mouse was released on the strip chart.
    void chartReleased();

    // While a mouse button is held on the strip chart, the page display leaves its cursor.
    bool stripHeld() const;

signals:
    // The captured texts were taken ("Capture (Shift to Clear)") or emptied (no heading).
    void captured();
    void cleared();
    // The keyboard goes back to the main screen's key readout.
    void focusRequested();

private:
    LinkSession &m_session;
    LiveDisplay &m_live;
    ProgrammerDisplay &m_display;
    StripChartModel &m_chart;
    std::array<QString, slotCount> m_texts;
};
