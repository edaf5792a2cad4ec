/*
 * Gives each control of the gauges window one named string constant, so the code that fills its
 * panel and the window that creates the widgets use the same object names. The constants fall into
 * groups: the dials, the air/fuel display and bar, the chart, the status panel and the playback
 * controls. dials keeps the eight dial names in a fixed order for index-based loops. names()
 * returns every name, the window's own first.
 */
#pragma once

#include <QStringList>

// The controls of the gauges window (Form3), named once for the model that writes them and the
// window that builds them.
namespace GaugesControls {

// This is the window's own object name, the same string GaugesWindow gives itself.
inline constexpr char window[] = "Form3";
inline constexpr char rpmDial[] = "Car1";
inline constexpr char airDial[] = "Car2";
inline constexpr char waterDial[] = "Car3";
inline constexpr char batteryDial[] = "Car4";
inline constexpr char throttleDial[] = "Car5";
inline constexpr char timingDial[] = "Car6";
inline constexpr char loadDial[] = "Car7";
inline constexpr char injectorDial[] = "Car8";
// This runs from Car1 to Car8, which is not the order in which GaugesWindow lays out its gauges.
inline constexpr const char *dials[8] = {rpmDial,      airDial,    waterDial, batteryDial,
                                         throttleDial, timingDial, loadDial,  injectorDial};
inline constexpr char afrDisplay[] = "AFR_DISplay";
inline constexpr char afrBar[] = "LEDafr";
inline constexpr char chart[] = "Strip1";

// The ECU status panel.
inline constexpr char statusPanel[] = "ECUstatus";
inline constexpr char mapSensorError[] = "ERROR_Map";
inline constexpr char rpmSensorError[] = "ERROR_Rpm";
inline constexpr char tpsSensorError[] = "ERROR_Tps";
inline constexpr char waterSensorError[] = "ERROR_Wat";
inline constexpr char airSensorError[] = "ERROR_Air";
inline constexpr char batteryError[] = "ERROR_Bat";
inline constexpr char tpsCalError[] = "ERROR_TPScal";
inline constexpr char ecuLabel[] = "ECU_label";
inline constexpr char loadSourceLabel[] = "Prog_label";
inline constexpr char auxInputLabel[] = "AUXinp_label";
inline constexpr char auxOutputLabel[] = "AUXout_label";
inline constexpr char fanLabel[] = "FanON_Label";
inline constexpr char secondaryInjLabel[] = "SecON_label";
inline constexpr char auxInjLabel[] = "AuxINJ_label";

// Playback.
inline constexpr char playButton[] = "PLAY";
inline constexpr char pauseButton[] = "Pause";
inline constexpr char stopButton[] = "STOP_Log";
inline constexpr char pauseChartButton[] = "Pause_Chart";
inline constexpr char statusButton[] = "Command2";
inline constexpr char exitButton[] = "Command1";
inline constexpr char playState[] = "PLAY_label";
inline constexpr char recordNumber[] = "Note";
inline constexpr char statusLabel[] = "Status_Label";

// Every control of the gauges window, for its panel.
inline QStringList names()
{
    // The list holds thirty-six names, each constant above exactly once and the dials array not at
    // all. A control added above stays out of this list until it is written here too.
    return {window,           rpmDial,           airDial,          waterDial,
            batteryDial,      throttleDial,      timingDial,       loadDial,
            injectorDial,     afrDisplay,        afrBar,           chart,
            statusPanel,      mapSensorError,    rpmSensorError,   tpsSensorError,
            waterSensorError, airSensorError,    batteryError,     tpsCalError,
            ecuLabel,         loadSourceLabel,   auxInputLabel,    auxOutputLabel,
            fanLabel,         secondaryInjLabel, auxInjLabel,      playButton,
            pauseButton,      stopButton,        pauseChartButton, statusButton,
            exitButton,       playState,         recordNumber,     statusLabel};
}

} // namespace GaugesControls
