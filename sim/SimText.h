#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

// The characters the virtual ECU puts on the line: framing bytes, fixed-width fields, hex
// bytes and the "sixteenths" digits of its data fields. Shared by the screen stream, the ECU
// log and the transfer answers.
namespace sim::text {

constexpr uint8_t screenStart = 1, refStart = 2, refEnd = 3, screenEnd = 4;
constexpr int flagBit = 0x40; // kept in every flag byte so no data byte is a framing byte

// The setup pages' settings, one per screen of a page (the setup walk and its capture).
inline const char *const settingNames[16] = {
    "Idle Speed", "Rev Limit",  "Cranking",   "Prime Pulse", "Accel Pump", "Decel Cut",
    "Boost Cut",  "Fan On Tmp", "Fan OffTmp", "Aux Out RPM", "Aux Out Ld", "Shift Lite",
    "Launch RPM", "Injectors",  "Cylinders",  "Ign Trigger"};

inline std::string fixed(std::string text, size_t width)
{
    text.resize(width, ' ');
    return text;
}

inline std::string printf2(const char *format, double a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}

inline std::string printfInt(const char *format, int a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}

inline char hexDigit(int v)
{
    return "0123456789ABCDEF"[v & 15];
}

inline std::string hexByte(int v)
{
    v = std::clamp(v, 0, 255);
    return {hexDigit(v >> 4), hexDigit(v)};
}

// High digit: whole units; low digit: sixteenths.
inline std::string sixteenths(double value)
{
    value = std::clamp(value, 0.0, 15.9375);
    int whole = int(value);
    int frac = int(std::lround((value - whole) * 16));
    if (frac == 16) {
        ++whole;
        frac = 0;
    }
    return {hexDigit(std::min(whole, 15)), hexDigit(frac)};
}

} // namespace sim::text
