/*
 * Keeps a snapshot of the live readout texts and the programmer status. capture() fills it and
 * clear() empties it, and each emits its signal so a view can repaint from text(). Both also set
 * the captions of the gauge dials: the present dial reading on capture, empty text on clear. The
 * strip-chart handlers write the values at the cursor's sample into chart legends and hand the
 * keyboard back.
 */
#include "Captures.h"

#include "common/NumberFormat.h"
#include "link/LinkSession.h"
#include "live/LiveDisplay.h"
#include "live/ProgrammerDisplay.h"
#include "live/StripChartModel.h"

namespace {

using Text = LiveReadouts::Text;
using Slot = Captures::Slot;

// The readout each capture copies (the status is the programmer display's).
constexpr struct
{
    Slot slot;
    Text readout;
} copies[] = {
    {Slot::RunningRef, Text::RunningRef},
    {Slot::Rpm, Text::Rpm},
    {Slot::Load, Text::Load},
    {Slot::FuelPress, Text::FuelPress},
    {Slot::Tps, Text::Tps},
    {Slot::Oil, Text::Oil},
    {Slot::Flex, Text::Flex},
    {Slot::Afr, Text::Afr},
    {Slot::Alarms, Text::Alarms},
    {Slot::AuxAir, Text::AuxAir},
    {Slot::Pwm, Text::Pwm},
    {Slot::AuxPort, Text::AuxPort},
    {Slot::AuxInj, Text::AuxInj},
    {Slot::Errors, Text::Errors},
};

// The caption mode a capture and a clear give each gauge, in capture order.
constexpr int captionModes[LiveReadouts::dialCount] = {1, 4, 0, 1, 0, 1, 3, 3, 1, 0};

} // namespace

Captures::Captures(LinkSession &session, LiveDisplay &live, ProgrammerDisplay &display,
                   StripChartModel &chart, QObject *parent)
    : QObject(parent), m_session(session), m_live(live), m_display(display), m_chart(chart)
{
}

void Captures::capture()
{
    const LiveReadouts &readouts = m_live.readouts();
    // Slots without a copies entry are not touched here: Status is set next, and Output keeps
    // whatever text it had.
    for (const auto &copy : copies)
        m_texts[size_t(copy.slot)] = readouts.text(copy.readout);
    m_texts[size_t(Slot::Status)] = m_display.status();
    // The signal goes out before the dial captions change, so its handlers see the new texts but
    // still the old captions.
    emit captured();
    LiveReadouts &dials = m_live.readouts();
    for (int i = 0; i < LiveReadouts::dialCount; ++i)
        dials.setCaption(i, captionModes[i], m_live.dialReading(i).caption);
}

void Captures::clear()
{
    // Empties every slot, Output included.
    for (QString &text : m_texts)
        text.clear();
    emit cleared();
    LiveReadouts &dials = m_live.readouts();
    for (int i = 0; i < LiveReadouts::dialCount; ++i)
        dials.setCaption(i, captionModes[i], QString());
}

void Captures::cursorMoved(int sample)
{
    // Legend 9 shows chart series 0 at the sample, formatted with the mask "#0.00".
    m_chart.setLegend(9, formatMask(m_chart.valueAt(0, sample), u"#0.00"));
    const QString &type = m_session.receiver().screenType();
    // Only screen type T or t shows series 1 in legend 10. For other types, legend 10 keeps its
    // text.
    if (type == u"T" || type == u"t")
        m_chart.setLegend(10, formatMask(m_chart.valueAt(1, sample), u"#0.00"));
    emit focusRequested();
}

void Captures::chartReleased()
{
    emit focusRequested();
}

bool Captures::stripHeld() const
{
    // Reads the chart model's mouse state at the moment of the call.
    return m_chart.mouseDown();
}
