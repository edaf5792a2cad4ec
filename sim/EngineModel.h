#pragma once

#include "VirtualEngine.h"

#include <map>
#include <random>
#include <string>
#include <utility>

// The virtual ECU's moving engine: a 40-second drive cycle (idle, a rev, cruise, boost, back
// to idle), warming water and air, a noisy battery, and the ratio the VirtualEngine burns
// from the fuel map. Script commands hold single readings; the ECU's data fields and bit
// bytes are written from the readings.
namespace sim {

class EngineModel
{
public:
    // Moves the engine to `now` on the fuel map `fuelMap` (map block 1).
    void update(double now, const uint8_t *fuelMap, std::mt19937 &random);
    // The running cell: RPM site and load site, 1..16.
    std::pair<int, int> runningCell() const;

    // Screen positions 37-68: fault bits, then the hex and text data fields.
    std::string dataFields() const;
    int alarmBits() const;  // position 73
    int modeBits() const;   // position 74
    int outputBits() const; // position 77

    // Holds a reading ("rpm", "load", "tps", "water", "air", "afr") until release().
    void hold(const std::string &reading, double value) { m_held[reading] = value; }
    void release() { m_held.clear(); }
    int errors() const { return m_errors; }
    void setErrors(int bits) { m_errors = bits; }

    VirtualEngine &engine() { return m_engine; }

private:
    double injectorMs() const;
    void applyHeld(const char *reading, double &value) const;

    double m_rpm = 850, m_load = -18, m_tps = 0, m_water = 20, m_air = 22, m_afr = 14.7;
    double m_battery = 13.8;
    bool m_fuelCut = false;
    VirtualEngine m_engine;
    std::map<std::string, double> m_held;
    int m_errors = 0;
};

} // namespace sim
