/*
 * Models the engine's fuel need and the sensor's delayed reading. The constructor fills the need
 * table from the built-in map's shape with a cosine ripple, and loadNeed() can replace it from a
 * text file. afr() adds each call's cell to a history queue and answers for the cell one transport
 * delay back, using the fuel the map holds there now.
 */
#include "VirtualEngine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

// The built-in fuel map (EcuModel fills block 1 so): richer with load and speed.
double builtInValue(int row, int column)
{
    // Row 0, column 0 gives 18, and row 15, column 15 gives 18 + 135 + 45 = 198, so on the 16 x 16
    // grid the clamp never changes a value.
    return std::clamp(18 + column * 9 + row * 3, 1, 250);
}

} // namespace

VirtualEngine::VirtualEngine()
{
    for (int row = 0; row < sites; ++row)
        for (int column = 0; column < sites; ++column)
            m_need[size_t(row * sites + column)] =
                builtInValue(row, column) * (1 + 0.2 * std::cos(0.9 * row + 0.6 * column));
}

bool VirtualEngine::loadNeed(const std::string &path, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // Parsed into a local table, so a bad file leaves m_need as it was.
    std::array<double, sites * sites> need{};
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        // Commas and semicolons count as spaces, so lines separated by any of the three parse
        // alike.
        std::replace_if(
            line.begin(), line.end(), [](char c) { return c == ',' || c == ';'; }, ' ');
        std::istringstream fields(line);
        double value = 0;
        int column = 0;
        while (fields >> value) {
            if (row >= sites || column >= sites || value <= 0) {
                error = path + ": line " + std::to_string(row + 1) + ": not 16 positive values";
                return false;
            }
            need[size_t(row * sites + column++)] = value;
        }
        // A line with nothing but whitespace is skipped. A line of text stops the stream before
        // its end and fails below.
        if (column == 0 && fields.eof())
            continue; // a blank line
        if (column != sites || !fields.eof()) {
            error = path + ": line " + std::to_string(row + 1) + ": not 16 positive values";
            return false;
        }
        ++row;
    }
    if (row != sites) {
        error = path + ": " + std::to_string(row) + " lines instead of 16";
        return false;
    }
    m_need = need;
    return true;
}

double VirtualEngine::afr(double now, int rpmSite, int loadSite, bool cut, const uint8_t *fuel,
                          std::mt19937 &random, double noise)
{
    m_history.push_back({now, rpmSite, loadSite, cut});
    // The moment one delay ago: the last one at or before it (the oldest while there is none).
    while (m_history.size() > 1 && m_history[1].time <= now - transportDelay)
        m_history.pop_front();
    const Moment &then = m_history.front();
    const int delivered = fuel[index(then.rpmSite, then.loadSite)];
    // A cut, or a zero fuel byte, reads the lean end; the zero case also keeps the division below
    // from dividing by zero.
    if (then.cut || delivered == 0)
        return sensorLeanEnd;
    std::normal_distribution<double> deviation(0.0, noise);
    // For example, a need of 100 against 80 delivered gives 14.7 x 1.25 = 18.4 before noise, and
    // the result is clamped to 10..20.
    const double ratio = 14.7 * m_need[index(then.rpmSite, then.loadSite)] / delivered;
    return std::clamp(ratio + deviation(random), sensorRichEnd, sensorLeanEnd);
}

} // namespace sim
