/*
 * Names the logger window's controls as string constants. The model that sets their texts, checks
 * and colours and the window that builds them then refer to the same objects by one spelling.
 * names() gathers them into the single list the model's panel is built from.
 */
#pragma once

#include <QStringList>

// The controls of the logger window (Form4), named once for the model that writes them and the
// window that builds them.
namespace LoggerControls {

// The window's own entry; LoggerModel sets the caption by setting this entry's text.
inline constexpr char window[] = "Form4";
inline constexpr char logText[] = "LogText";
inline constexpr char columnTitles[] = "Header";
inline constexpr char chart[] = "Strip1";
inline constexpr char recordNumber[] = "LINE_Label";

inline constexpr char startStopButton[] = "ONoff";
inline constexpr char quickLogButton[] = "Quick";
inline constexpr char statisticsButton[] = "Insert";
inline constexpr char noteButton[] = "Note";
inline constexpr char redrawButton[] = "WRITEchart";
inline constexpr char averageButton[] = "LogAVG";
inline constexpr char maximumButton[] = "LogMax";
inline constexpr char minimumButton[] = "LogMIN";
inline constexpr char wholeLogButton[] = "Command3";
inline constexpr char viewButton[] = "Command1";
inline constexpr char orientationButton[] = "Command5";
inline constexpr char displayModeButton[] = "Command6";
inline constexpr char saveButton[] = "save";
inline constexpr char openButton[] = "open";
inline constexpr char exportCsvButton[] = "ExportCSV";
inline constexpr char printButton[] = "print";
inline constexpr char clearButton[] = "clear";
inline constexpr char exitButton[] = "Quit";

// The channel boxes, in channel order, and the options below them.
inline constexpr const char *channelBoxes[9] = {"CheckRPM", "CheckLOAD",  "CheckTPS",
                                                "CheckIGN", "CheckMSout", "CheckWAT",
                                                "CheckAIR", "CheckBATT",  "CheckAFR"};
// These options follow the nine channel boxes; the thin-lines and colours boxes are unchecked each
// time the logger window loads.
inline constexpr char thinLinesBox[] = "CheckLINE";
inline constexpr char coloursBox[] = "CheckBACK";
inline constexpr char aux1Box[] = "CheckAUX1";
inline constexpr char aux2Box[] = "CheckAUX2";

// Every control of the logger window, for its panel.
inline QStringList names()
{
    // The single controls in the order declared above. The loop below then appends the channel
    // boxes, so the list ends with the nine boxes in channel order.
    QStringList all{window,
                    logText,
                    columnTitles,
                    chart,
                    recordNumber,
                    startStopButton,
                    quickLogButton,
                    statisticsButton,
                    noteButton,
                    redrawButton,
                    averageButton,
                    maximumButton,
                    minimumButton,
                    wholeLogButton,
                    viewButton,
                    orientationButton,
                    displayModeButton,
                    saveButton,
                    openButton,
                    exportCsvButton,
                    printButton,
                    clearButton,
                    exitButton,
                    thinLinesBox,
                    coloursBox,
                    aux1Box,
                    aux2Box};
    // Each box name is a Latin-1 literal, converted as it is appended.
    for (const char *box : channelBoxes)
        all << QLatin1String(box);
    // Twenty-seven single names plus nine channel boxes: thirty-six entries.
    return all;
}

} // namespace LoggerControls
