/*
 * Holds the object names of the main window's controls as compile-time strings, so the views and
 * the window that builds them share one constant per control rather than repeating literals.
 * Single controls are char arrays. Repeated controls, such as the REF points, the table cells and
 * the dials, are named by small functions or by an array. names() gathers every name into one
 * QStringList for the window's panel: first the single names in the order given, then the indexed
 * ones. A control added here is listed only if names() is given it too.
 */
#pragma once

#include <QString>
#include <QStringList>

// The controls of the main window (form1), named once for the views that paint them and the
// window that builds them. Arrays of controls are named by a function of their index.
namespace MainControls {

// The top-level window's own name, and the first entry of names().
inline constexpr char window[] = "form1";

// The programmer display, the connection and the lamps.
inline constexpr char programmerDisplay[] = "OutPut1";
// Spelling and case are part of each name: LCD_1, LOGonOFF and EXITmain are used exactly as
// written.
inline constexpr char displayLine1[] = "LCD_1";
inline constexpr char displayLine2[] = "LCD_2";
inline constexpr char connectButton[] = "LOGonOFF";
inline constexpr char exitButton[] = "EXITmain";
inline constexpr char sendLamp[] = "led1";    // turns red when a key code goes out
inline constexpr char receiveLamp[] = "led2"; // toggles with every screen
// As inline constexpr arrays, these names have one definition across all files that include this
// header.
inline constexpr char rxData[] = "RxData_Label";
inline constexpr char currentStatus[] = "Current_Status";
inline constexpr char statusCapture[] = "Status_Capture";
inline constexpr char programmerLabel[] = "Programmer";
inline constexpr char keyPressed[] = "Key_Pressed";

// The keypad graphic.
inline constexpr char keypadUp[] = "button_up";
// With keypadUp, the four direction keys; prog and REC follow.
inline constexpr char keypadLeft[] = "button_left";
inline constexpr char keypadRight[] = "button_right";
inline constexpr char keypadDown[] = "button_down";
inline constexpr char keypadProg[] = "button_prog";
inline constexpr char keypadRec[] = "Button_REC";

// Hidden buttons of the design.
inline constexpr char firmwareButton[] = "Flash";
// Hidden in the design, yet listed by names() like the visible controls.
inline constexpr char mapsButton[] = "Pause";
inline constexpr char resumeButton[] = "PauseOFF";
inline constexpr char touchKeysButton[] = "TOUCH_Display";

// The raw screen readouts and the help.
inline constexpr char rawScreen[] = "BuFFer_Out";
// rawRef comes after rawScreen and before the help frame and its labels in names().
inline constexpr char rawRef[] = "REFs_OUTput";
inline constexpr char helpFrame[] = "Frame1";
inline constexpr char help1[] = "HELP_Label1";
inline constexpr char help2[] = "HELP_Label2";
inline constexpr char help3[] = "HELP_Label3";
inline constexpr char helpScroll[] = "HELP_Scroll"; // scrolls the help labels on a small screen

// The REF points of the page, their chart and its legend.
inline constexpr char refPointsFrame[] = "REFs_Frame";
// The chart and legend for the REF points; their per-point names come from the three functions
// below.
inline constexpr char refChart[] = "Strip1";
inline constexpr char refLegend[] = "Label_refs";
// names() uses i from 1 to 16: refMarker(3) gives current_3.
inline QString refMarker(int i)
{
    return QStringLiteral("current_%1").arg(i);
}
// refValue(16) gives REFS_16.
inline QString refValue(int i)
{
    return QStringLiteral("REFS_%1").arg(i);
}
// refSite(1) gives points_1.
inline QString refSite(int i)
{
    return QStringLiteral("points_%1").arg(i);
}

// The live data frame: readouts, and the labels that keep their values when Space captures.
inline constexpr char dataFrame[] = "DataFRAME";
// The heading of the captured values, placed in names() just before the live readouts.
inline constexpr char captureHeading[] = "CAPTure_Label";
inline constexpr char ecuLabel[] = "ECU_label";
inline constexpr char rpmLabel[] = "RPM_label";
inline constexpr char loadLabel[] = "LOAD_Label";
inline constexpr char tpsLabel[] = "TPS_Label";
inline constexpr char afrLabel[] = "AFR_LABEL";
inline constexpr char oilLabel[] = "OIL_Label";
inline constexpr char fuelPressLabel[] = "FueLp_Label";
inline constexpr char flexLabel[] = "FleX_Label";
inline constexpr char alarmsLabel[] = "Alarms_Label";
inline constexpr char pageLabel[] = "PAGE_Label";
inline constexpr char refLabel[] = "REF_Label";
inline constexpr char runningRefLabel[] = "REF_Point_Label";
inline constexpr char auxPortLabel[] = "AuxPORT_label";
inline constexpr char auxInjLabel[] = "AuxINJ_label";
inline constexpr char pwmLabel[] = "PWM_Label";
inline constexpr char auxAirLabel[] = "AUXair_Label";
inline constexpr char auxInputLabel[] = "AUXinp_label";
inline constexpr char auxInput2Label[] = "AuxLabelINP2";
inline constexpr char auxOutputLabel[] = "AUXout_label";
inline constexpr char fanLabel[] = "FanON_Label";
inline constexpr char memoryLabel[] = "MeMory_LABEL";
inline constexpr char errorsLabel[] = "Errors_Label";
// One error label for each of seven sensors or checks, from the map sensor to the TPS calibration.
inline constexpr char mapSensorError[] = "ERROR_Map";
inline constexpr char rpmSensorError[] = "ERROR_Rpm";
inline constexpr char tpsSensorError[] = "ERROR_Tps";
inline constexpr char waterSensorError[] = "ERROR_Wat";
inline constexpr char airSensorError[] = "ERROR_Air";
inline constexpr char batteryError[] = "ERROR_Bat";
inline constexpr char tpsCalError[] = "ERROR_TPScal";
// Capture counterparts of the readouts above; there is no capture label for the ECU, page or aux
// inputs.
inline constexpr char rpmCapture[] = "RPM_Capture";
inline constexpr char loadCapture[] = "LOAD_Capture";
inline constexpr char tpsCapture[] = "TPS_Capture";
inline constexpr char afrCapture[] = "AFR_Capture";
inline constexpr char oilCapture[] = "OIL_Capture";
inline constexpr char fuelPressCapture[] = "FUELp_Capture";
inline constexpr char flexCapture[] = "FleX_Capture";
inline constexpr char alarmCapture[] = "Alarm_Capture";
inline constexpr char refCapture[] = "REF_Capture";
inline constexpr char auxPortCapture[] = "AUXport_Capture";
inline constexpr char auxInjCapture[] = "AUXinj_Capture";
inline constexpr char pwmCapture[] = "PWM_Capture";
inline constexpr char auxAirCapture[] = "AUXair_Capture";
inline constexpr char outputCapture[] = "OUTput_Capture";
inline constexpr char errorsCapture[] = "ERRORS_Capture";
inline constexpr char afrDisplay[] = "AFR_DISplay";
inline constexpr char tpsBar[] = "LED_TPS";

// The fuel map table: COL0_e holds the load-site labels, RPMr_e row r.
inline constexpr char table[] = "TABLE_LOAD1";
inline constexpr char tableSpare[] = "TABLE_LOAD2"; // only ever hidden
// tableHeading(0) is COL0_0; names() asks for elements 0..17.
inline QString tableHeading(int element)
{
    return QStringLiteral("COL0_%1").arg(element);
}
// Row first, then element: tableCell(4, 12) is RPM4_12. names() uses rows 1..16 and elements
// 0..17, 288 cells in all.
inline QString tableCell(int row, int element)
{
    return QStringLiteral("RPM%1_%2").arg(row).arg(element);
}
// The fuel map's chart sits beside the table in names(), after tableSpare.
inline constexpr char mapChart[] = "MSChart1";

// The gauges, in the order captures take them, and the touch panels.
inline constexpr char gaugesFrame[] = "GaugesFrame";
// Ten names in capture order, not numeric order: Car5 comes first and there is no Car1.
inline constexpr const char *dials[10] = {"Car5", "Car7", "Car3", "Car2",  "Car4",
                                          "Car6", "Car8", "Car9", "Car10", "Car11"};
// rpmDial, timingDial and injectorDial repeat entries of dials. names() lists them only through
// the dials loop, so each appears once.
inline constexpr char rpmDial[] = "Car5";
inline constexpr char timingDial[] = "Car6";
inline constexpr char injectorDial[] = "Car8";
// The frame that holds the touch keys below it.
inline constexpr char touchKeysFrame[] = "AFRgauge";
inline constexpr char touchFunctionsFrame[] = "TouchFuncDisplay";
inline constexpr char touchFunctionsButton[] = "TOUCH_Func";
inline constexpr char touchSpace[] = "Space_touch";
inline constexpr char touchUp[] = "UP_touch";
inline constexpr char touchDown[] = "DN_touch";
inline constexpr char touchLeft[] = "Left_touch";
inline constexpr char touchRight[] = "Right_touch";
inline constexpr char touchProg[] = "PG_touch";
inline constexpr char touchRecord[] = "REC_touch";
// The last three touch buttons, after the seven touch keys.
inline constexpr char touchTable[] = "CommandT";
inline constexpr char touchDataScreens[] = "Command15";
inline constexpr char touchCapture[] = "Command21";

// Menus and their entries.
inline constexpr char fileMenu[] = "file";
// The File menu's entries, in the order names() lists them after fileMenu.
inline constexpr char tuningTimeEntry[] = "TuningTime";
inline constexpr char saveMapsEntry[] = "Save_Maps";
inline constexpr char screenShotsEntry[] = "ScreenShots";
inline constexpr char workshopEntry[] = "MapWorkshopEntry";
inline constexpr char recordSessionEntry[] = "RecordSession";
inline constexpr char logViewerEntry[] = "LogViewerEntry";
// The status bar's readout of a running session recording.
inline constexpr char recordingStatus[] = "RecordingStatus";
// The status bar's readout of a wait for the adapter after a lost line, and of the returns.
inline constexpr char reconnectStatus[] = "ReconnectStatus";
inline constexpr char exitEntry[] = "exit";
inline constexpr char portsMenu[] = "ports";
// The Ports menu's entries follow portsMenu.
inline constexpr char connectEntry[] = "COM1";
inline constexpr char propertiesEntry[] = "properties";
inline constexpr char disconnectEntry[] = "disconnect";
inline constexpr char functionsMenu[] = "Main_Functions";
// The Functions menu's entries follow functionsMenu, then the ECU logger menu and its two entries.
inline constexpr char tableEntry[] = "MatrixTable";
inline constexpr char graphEntry[] = "Graph3D";
inline constexpr char chartEntry[] = "Chart3d";
inline constexpr char gaugesEntry[] = "Gauges";
inline constexpr char loggerEntry[] = "logger";
inline constexpr char ecuLoggerMenu[] = "ECUlogger";
inline constexpr char loadEcuLogEntry[] = "LoadLOG";
inline constexpr char viewEcuLogEntry[] = "ViewLog";
inline constexpr char helpMenu[] = "Help";
inline constexpr char quickKeysEntry[] = "hotkeys";
inline constexpr char aboutEntry[] = "About";

// Every control of the main window, for its panel.
inline QStringList names()
{
    // The single names in the order they are declared above, without the three named dials.
    QStringList all{window,
                    programmerDisplay,
                    displayLine1,
                    displayLine2,
                    connectButton,
                    exitButton,
                    sendLamp,
                    receiveLamp,
                    rxData,
                    currentStatus,
                    statusCapture,
                    programmerLabel,
                    keyPressed,
                    keypadUp,
                    keypadLeft,
                    keypadRight,
                    keypadDown,
                    keypadProg,
                    keypadRec,
                    firmwareButton,
                    mapsButton,
                    resumeButton,
                    touchKeysButton,
                    rawScreen,
                    rawRef,
                    helpFrame,
                    help1,
                    help2,
                    help3,
                    helpScroll,
                    refPointsFrame,
                    refChart,
                    refLegend,
                    dataFrame,
                    captureHeading,
                    ecuLabel,
                    rpmLabel,
                    loadLabel,
                    tpsLabel,
                    afrLabel,
                    oilLabel,
                    fuelPressLabel,
                    flexLabel,
                    alarmsLabel,
                    pageLabel,
                    refLabel,
                    runningRefLabel,
                    auxPortLabel,
                    auxInjLabel,
                    pwmLabel,
                    auxAirLabel,
                    auxInputLabel,
                    auxInput2Label,
                    auxOutputLabel,
                    fanLabel,
                    memoryLabel,
                    errorsLabel,
                    mapSensorError,
                    rpmSensorError,
                    tpsSensorError,
                    waterSensorError,
                    airSensorError,
                    batteryError,
                    tpsCalError,
                    rpmCapture,
                    loadCapture,
                    tpsCapture,
                    afrCapture,
                    oilCapture,
                    fuelPressCapture,
                    flexCapture,
                    alarmCapture,
                    refCapture,
                    auxPortCapture,
                    auxInjCapture,
                    pwmCapture,
                    auxAirCapture,
                    outputCapture,
                    errorsCapture,
                    afrDisplay,
                    tpsBar,
                    table,
                    tableSpare,
                    mapChart,
                    gaugesFrame,
                    touchKeysFrame,
                    touchFunctionsFrame,
                    touchFunctionsButton,
                    touchSpace,
                    touchUp,
                    touchDown,
                    touchLeft,
                    touchRight,
                    touchProg,
                    touchRecord,
                    touchTable,
                    touchDataScreens,
                    touchCapture,
                    fileMenu,
                    tuningTimeEntry,
                    saveMapsEntry,
                    screenShotsEntry,
                    workshopEntry,
                    recordSessionEntry,
                    logViewerEntry,
                    recordingStatus,
                    reconnectStatus,
                    exitEntry,
                    portsMenu,
                    connectEntry,
                    propertiesEntry,
                    disconnectEntry,
                    functionsMenu,
                    tableEntry,
                    graphEntry,
                    chartEntry,
                    gaugesEntry,
                    loggerEntry,
                    ecuLoggerMenu,
                    loadEcuLogEntry,
                    viewEcuLogEntry,
                    helpMenu,
                    quickKeysEntry,
                    aboutEntry};
    // Each of the 16 REF points adds its marker, value and site names in turn: current_1, REFS_1,
    // points_1, then current_2 and so on.
    for (int i = 1; i <= 16; ++i)
        all << refMarker(i) << refValue(i) << refSite(i);
    // For each element 0..17 the heading comes before its 16 cells, so COL0_0 is followed by
    // RPM1_0 to RPM16_0 and then COL0_1.
    for (int element = 0; element <= 17; ++element) {
        all << tableHeading(element);
        for (int row = 1; row <= 16; ++row)
            all << tableCell(row, element);
    }
    // The ten dials come last, in capture order.
    for (const char *dial : dials)
        all << QLatin1String(dial);
    // A new list is built at each call.
    return all;
}

} // namespace MainControls
