#pragma once

#include "common/ControlPanel.h"
#include "LiveValues.h"

// The live values on the main window's readouts: the data frame's labels and lamps, the sensor
// faults, the air/fuel display, the throttle bar and the ten gauge dials with their alarms and
// scales. Controls are held by handle and written only when their content changes.
class LiveReadouts
{
public:
    explicit LiveReadouts(ControlPanel &panel);

    // Shows the values; the air/fuel band check may tidy the AFR text.
    void show(LiveValues &values);

    // What dial `dial` (in MainControls::dials order) shows for the values.
    struct DialReading
    {
        double value;
        QString caption;
    };
    static DialReading dialReading(int dial, const LiveValues &values);

private:
    using Handle = ControlPanel::Handle;
    void setDial(Handle dial, const DialReading &reading);
    void setDialAlarm(Handle dial, bool alarm);

    ControlPanel &m_panel;
    Handle m_labels[14] = {};
    Handle m_onOff[5] = {};
    Handle m_faults[7] = {};
    Handle m_runningLabel, m_ecuLabel, m_errorsLabel, m_afrDisplay, m_tpsBar;
    Handle m_dials[10] = {};
};
