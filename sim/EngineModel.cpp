/*
 * Moves the simulated engine along a 40-second cycle of straight-line rpm, load and throttle, adds
 * noise and warm-up curves, and lets held readings override. It then burns map block 1 at the
 * running cell to get the air-fuel ratio. The text and bit methods only read what the last
 * update() left, so anything written before the first update() shows the member defaults.
 */
#include "EngineModel.h"

#include "SimText.h"

#include <algorithm>
#include <cmath>

namespace sim {

using namespace text;

namespace {

int clampSite(int site)
{
    return std::clamp(site, 1, 16);
}

} // namespace

void EngineModel::update(double now, const uint8_t *fuelMap, std::mt19937 &random)
{
    // The cycle repeats: now = 93 gives t = 13, which falls on the falling half of the rev with x
    // = 1/3, so rpm comes to about 2567.
    const double t = std::fmod(now, 40.0);
    double rpm, load, tps;
    auto lerp = [](double a, double b, double x) { return a + (b - a) * std::clamp(x, 0.0, 1.0); };
    if (t < 8) {
        rpm = 850, load = -18, tps = 0;
    } else if (t < 14) {
        const double x = t < 11 ? (t - 8) / 3 : (14 - t) / 3;
        rpm = lerp(850, 6000, x), load = lerp(-18, -2, x), tps = lerp(0, 60, x);
    } else if (t < 26) {
        rpm = lerp(2500, 2700, (t - 14) / 12), load = -8, tps = 18;
    } else if (t < 34) {
        const double x = (t - 26) / 2;
        // x reaches 1 at t = 28 and lerp clamps it, so boost holds its top values from 28 to 34 s.
        rpm = lerp(2700, 4500, x), load = lerp(-8, 12, x), tps = lerp(18, 95, x);
    } else {
        const double x = (t - 34) / 6;
        // Throttle uses 3x, so it is shut after the first 2 of the 6 seconds while rpm and load
        // fall all the way.
        rpm = lerp(4500, 850, x), load = lerp(12, -18, x), tps = lerp(95, 0, x * 3);
    }
    // One distribution for both draws: it hands out its values in pairs.
    std::normal_distribution<double> noise(0.0, 1.0);
    m_rpm = rpm + noise(random) * 15;
    m_load = load;
    m_tps = tps;
    // Water rises from 20 toward 88 and air from 22 toward 28, both counted from time 0 rather
    // than from the cycle.
    m_water = 20 + 68 * (1 - std::exp(-now / 120));
    m_air = 22 + 6 * (1 - std::exp(-now / 300));
    m_battery = 13.8 + noise(random) * 0.05;
    // Held readings go in before the fuel cut and the running cell are worked out, so a held rpm,
    // load or throttle moves both.
    applyHeld("rpm", m_rpm);
    applyHeld("load", m_load);
    applyHeld("tps", m_tps);
    applyHeld("water", m_water);
    applyHeld("air", m_air);
    // The ratio comes from the engine burning map block 1's fuel.
    m_fuelCut = VirtualEngine::fuelCut(m_rpm, m_tps);
    const auto [rpmSite, loadSite] = runningCell();
    m_afr = m_engine.afr(now, rpmSite, loadSite, m_fuelCut, fuelMap, random);
    applyHeld("afr", m_afr);
}

void EngineModel::applyHeld(const char *reading, double &value) const
{
    const auto it = m_held.find(reading);
    if (it != m_held.end())
        value = it->second;
}

std::pair<int, int> EngineModel::runningCell() const
{
    // Idle at 850 rpm rounds 1.7 to site 2, and load -18 gives lround(3) + 1 = 4. From 7250 to
    // 8499 rpm is site 15 and above that is 16, while load -30 is site 1 and +30 is 16.
    return {clampSite(m_rpm < 7250   ? int(std::lround(m_rpm / 500.0))
                      : m_rpm < 8500 ? 15
                                     : 16),
            clampSite(int(std::lround((m_load + 30) / 60 * 15)) + 1)};
}

double EngineModel::injectorMs() const
{
    // Idle gives 1.2 + 1.8 + 0.28, about 3.3 ms; a fuel cut sends 0 whatever the load.
    return m_fuelCut ? 0 : std::clamp(1.2 + (m_load + 30) / 60 * 9 + m_rpm / 3000, 0.5, 12.0);
}

std::string EngineModel::dataFields() const
{
    const double injMs = injectorMs();
    std::string s;
    s += char(flagBit | (m_errors & 63));                                        // 37 errorBits
    s += hexByte(int(std::lround(injMs * 21)));                                  // 38 injector
    s += sixteenths(m_rpm / 1000);                                               // 40 rpm
    s += printfInt("%3d", std::clamp(int(std::lround(m_load)), -99, 999));       // 42 load
    s += printfInt("%2d", std::clamp(int(std::lround(8 + m_rpm / 250)), 0, 99)); // 45 timing
    s += printfInt("%2d", std::clamp(int(std::lround(m_tps)), 0, 99));           // 47 tps
    s += printfInt("%3d", std::clamp(int(std::lround(m_water)), -99, 999));      // 49 water
    s += printfInt("%3d", std::clamp(int(std::lround(m_air)), -99, 999));        // 52 air
    s += fixed(printf2("%4.1f", m_afr), 4);                                      // 55 afr
    s += sixteenths(m_battery);                                                  // 59 battery
    s += hexByte(int(std::lround(injMs * 4)));                                   // 61 aux port
    s += hexByte(m_load > 0 ? int(std::lround(injMs * 10)) : 0);                 // 63 aux injector
    s += hexByte(int(std::lround(m_tps * 2.55)));                                // 65 pwm
    s += hexByte(10);                                                            // 67 aux air
    return s;
}

int EngineModel::alarmBits() const
{
    return flagBit | (m_water > 105 ? 2 : 0) | (m_rpm > 6500 ? 32 : 0);
}

int EngineModel::modeBits() const
{
    return flagBit | (m_tps > 90 ? 1 : 0) | (m_tps > 10 && m_tps < 30 ? 2 : 0);
}

int EngineModel::outputBits() const
{
    return flagBit | (m_water > 85 ? 2 : 0) | (m_load > 15 ? 16 : 0) | (m_tps < 1 ? 32 : 0);
}

} // namespace sim
