#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <string>

// The virtual ECU's engine burns the fuel its map gives it: the fuel delivered in a cell is
// map block 1's value there, the fuel the engine needs is a table of its own, and the
// air/fuel ratio the sensor reads is 14.7 x need / delivered, with noise, after the exhaust's
// transport delay. On a closed throttle above idle the injectors are cut and the sensor reads
// its lean end. The map is read at every reading, so a burn shows at once.
namespace sim {

class VirtualEngine
{
public:
    static constexpr int sites = 16;
    static constexpr double transportDelay = 0.1; // seconds
    static constexpr double sensorRichEnd = 10.0, sensorLeanEnd = 20.0;
    static constexpr double idleRpm = 1200;

    // The need table of the built-in fuel map's engine: within 20 % of that map, lean in
    // some places and rich in others.
    VirtualEngine();

    // A need table from a file: 16 lines of 16 values (rows: RPM sites, columns: load
    // sites), in the map's units; false (and `error`) when it is not one.
    bool loadNeed(const std::string &path, std::string &error);
    double need(int rpmSite, int loadSite) const { return m_need[index(rpmSite, loadSite)]; }

    static bool fuelCut(double rpm, double tps) { return tps < 1 && rpm > idleRpm; }

    // The ratio the sensor reads at `now`: that of the cell the engine ran in one transport
    // delay ago (sites 1..16), on the fuel map `fuel` (256 bytes, RPM-site-major) as it is now.
    double afr(double now, int rpmSite, int loadSite, bool cut, const uint8_t *fuel,
               std::mt19937 &random, double noise = 0.08);

private:
    static size_t index(int rpmSite, int loadSite)
    {
        return size_t((rpmSite - 1) * sites + (loadSite - 1));
    }
    struct Moment
    {
        double time;
        int rpmSite, loadSite;
        bool cut;
    };
    std::array<double, sites * sites> m_need{};
    std::deque<Moment> m_history;
};

} // namespace sim
