#pragma once

// The colours with a meaning on the terminal's windows, as plain (red, green, blue) values so
// that the core can decide colours without a GUI library.
struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

namespace Colors {
inline constexpr Rgb red{255, 0, 0};         // PROG mode, pressed keys, alarms, failures
inline constexpr Rgb blue{0, 0, 255};        // VIEW mode, normal text, success
inline constexpr Rgb green{0, 255, 0};       // lamps on
inline constexpr Rgb darkGrey{64, 64, 64};   // dial background while connected
inline constexpr Rgb lightBlue{0, 128, 255}; // dial background while disconnected
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb grey{128, 128, 128};       // idle REC key, pressed PROG key
inline constexpr Rgb buttonFace{240, 240, 240}; // a button's own colour, between blinks
} // namespace Colors
