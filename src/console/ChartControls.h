#pragma once

// The controls of the chart window (Form5), named once.
namespace ChartControls {

inline constexpr char window[] = "Form5";
inline constexpr char chart[] = "MSChart1";
inline constexpr char lineButton[] = "Command2";
inline constexpr char barButton[] = "Command3";
inline constexpr char areaButton[] = "Command4";
inline constexpr char stepButton[] = "Command5";
inline constexpr char resetButton[] = "Command6";
inline constexpr char elevateButton[] = "Command7";
inline constexpr char rotateButton[] = "Command8";
inline constexpr char hintButton[] = "Command9";
inline constexpr char exitButton[] = "Command1";
// The RPM, LOAD and VALUE readouts and their captions.
inline constexpr const char *readouts[3] = {"Label1", "Label2", "Label3"};
inline constexpr const char *readoutCaptions[3] = {"Label4", "Label5", "Label6"};

} // namespace ChartControls
