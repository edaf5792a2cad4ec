#include "EcuModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace sim {

namespace {

constexpr uint8_t screenStart = 1, refStart = 2, refEnd = 3, screenEnd = 4;
constexpr int flagBit = 0x40; // kept in every flag byte so no data byte is a framing byte

enum Format { None = 0, Wide, Split, Plain, Percent, Degrees };

const char *const settingNames[16] = {"Idle Speed", "Rev Limit",   "Cranking",   "Prime Pulse",
                                      "Accel Pump", "Decel Cut",   "Boost Cut",  "Fan On Tmp",
                                      "Fan OffTmp", "Aux Out RPM", "Aux Out Ld", "Shift Lite",
                                      "Launch RPM", "Injectors",   "Cylinders",  "Ign Trigger"};

std::string fixed(std::string text, size_t width)
{
    text.resize(width, ' ');
    return text;
}

std::string printf2(const char *format, double a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}

std::string printfInt(const char *format, int a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    return buffer;
}

char hexDigit(int v)
{
    return "0123456789ABCDEF"[v & 15];
}

std::string hexByte(int v)
{
    v = std::clamp(v, 0, 255);
    return {hexDigit(v >> 4), hexDigit(v)};
}

// High digit: whole units; low digit: sixteenths.
std::string sixteenths(double value)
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

int clampSite(int site)
{
    return std::clamp(site, 1, 16);
}

} // namespace

bool addFault(Faults &f, const std::string &rule)
{
    const auto eq = rule.find('=');
    const std::string name = rule.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : rule.substr(eq + 1);
    try {
        if (name == "silence") {
            f.silence = true;
        } else if (name == "drop") {
            const auto colon = value.find(':');
            f.drop[std::stoi(value.substr(0, colon))] =
                colon == std::string::npos ? 0 : std::stoi(value.substr(colon + 1));
        } else if (name == "wrong-echo") {
            f.wrongEcho.push_back(std::stoi(value));
        } else if (name == "wrong-data-echo") {
            const auto colon = value.find(':');
            if (colon == std::string::npos)
                return false;
            f.wrongDataEcho = {std::stoi(value.substr(0, colon)),
                               std::stoi(value.substr(colon + 1))};
        } else if (name == "bad-checksum") {
            if (value.rfind("flash", 0) == 0)
                f.badChecksumFlash.push_back(std::stoi(value.substr(6)));
            else {
                const auto colon = value.find(':');
                f.badChecksumBlock[std::stoi(value.substr(0, colon))] =
                    colon == std::string::npos ? 0 : std::stoi(value.substr(colon + 1));
            }
        } else if (name == "extra-byte") {
            f.extraByte.push_back(std::stoi(value));
        } else if (name == "delay-ms") {
            f.delayMs = std::stoi(value);
        } else if (name == "hangup-after") {
            f.hangupAfter = std::stol(value);
        } else if (name == "bad-type") {
            f.badType = true;
        } else if (name == "noise") {
            f.noise = std::stod(value);
        } else if (name == "saving") {
            f.savingSeconds = std::stod(value);
        } else {
            return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

const std::vector<EcuModel::Page> &EcuModel::pages()
{
    // letter, group key, name (5 characters), REF format, memory row (16 bytes from 256 on)
    static const std::vector<Page> all = {
        {'M', 'M', "Main ", None, 0},     {'D', 'd', "Data ", None, 0},
        {'T', 't', "Fuel ", Split, 0},    {'i', 'i', "IgnRP", Degrees, 0},
        {'m', 'i', "IgnLd", Degrees, 1},  {'g', 'i', "IgnR2", Degrees, 2},
        {'d', 'i', "IgnTP", Degrees, 3},  {'R', 'f', "RPMwo", Percent, 4},
        {'r', 'f', "RPMcr", Percent, 5},  {'c', 'f', "LoadC", Percent, 6},
        {'A', 'a', "Pump ", Percent, 7},  {'a', 'a', "PumpD", Degrees, 8},
        {'W', 'w', "WarmU", Percent, 9},  {'C', 'w', "Cold ", Percent, 10},
        {'w', 'w', "IgnWT", Degrees, 11}, {'U', 'w', "Crank", Plain, 12},
        {'X', 'x', "AuxO ", Wide, 13},    {'B', 'x', "BstA ", Plain, 14},
        {'b', 'x', "BstB ", Plain, 15},   {'O', 'o', "Optn ", Wide, 16},
        {'P', 'o', "Prog ", Wide, 17},    {'S', 's', "Setup", Wide, 18},
        {'I', 'e', "ECUio", Wide, 19},    {'J', 'e', "Dwell", Plain, 20},
    };
    return all;
}

EcuModel::EcuModel(Options options) : m_options(std::move(options))
{
    m_map.assign(mapBytes, 0);
    // A plausible fuel map: richer with load and speed (value = byte / 20 ms).
    for (int r = 0; r < 16; ++r)
        for (int l = 0; l < 16; ++l)
            m_map[size_t(r * 16 + l)] = uint8_t(std::clamp(18 + l * 9 + r * 3, 1, 250));
    for (const Page &p : pages()) {
        if (p.format == None || p.format == Split)
            continue;
        for (int i = 0; i < 16; ++i) {
            int v = 0;
            switch (p.format) {
            case Degrees:
                v = 64 + 10 + i * 2;
                break;
            case Percent:
                v = 100 + 40 - i * 5;
                break;
            case Plain:
                v = 20 + i * 6;
                break;
            default:
                v = (p.row * 16 + i) % 200;
                break;
            }
            m_map[size_t(256 + p.row * 16 + i)] = uint8_t(v);
        }
    }
    m_flash.resize(flashBytes);
    uint32_t x = 0x2F6E2B1;
    for (auto &b : m_flash) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
}

// --- screen mode -------------------------------------------------------------------------

uint8_t &EcuModel::cell(int pageIndex, int point)
{
    const Page &p = pages()[size_t(pageIndex)];
    if (p.format == Split)
        return m_map[size_t((m_pageNumber - 1) * 16 + point - 1)];
    return m_map[size_t(256 + p.row * 16 + point - 1)];
}

std::string EcuModel::cellText(int pageIndex, int point) const
{
    auto *self = const_cast<EcuModel *>(this);
    const int v = self->cell(pageIndex, point);
    switch (pages()[size_t(pageIndex)].format) {
    case Wide:
        return printfInt("%6d", v);
    case Split:
        if (v == 0)
            return "=0000";
        return " " + printfInt("%04d", v * 5);
    case Plain:
        return printf2("%05.2f", v / 20.0);
    case Percent:
        return printfInt("%3d", std::clamp(v - 100, -99, 999));
    case Degrees:
        return printfInt("%3d", v - 64);
    default:
        return {};
    }
}

std::string EcuModel::lineOne() const
{
    if (m_setupWalk && m_walkPage > 0)
        return fixed(settingNames[m_walkScreen - 1], 11) + printfInt("P%02d ", m_walkPage) + " ";
    const Page &p = page();
    if (p.letter == 'M')
        return "Quorvanta ECU A ";
    if (p.letter == 'D')
        return "Data Screen     ";
    // name (5-9), page (10-14), cleared flag (15), selected value (16-20)
    std::string value = cellText(m_page, m_point);
    char flag = ' ';
    if (p.format == Split) {
        flag = value[0] == '=' ? '=' : ' ';
        value = value.substr(1, 2) + "." + value.substr(3, 2);
    } else if (p.format == Wide) {
        value = value.substr(1);
    } else {
        value = fixed(value, 5);
        value = std::string(5 - std::min<size_t>(5, value.find_last_not_of(' ') + 1), ' ') +
                value.substr(0, value.find_last_not_of(' ') + 1);
    }
    return std::string(p.name) + printfInt(" p%02d ", m_pageNumber).substr(0, 5) + flag +
           fixed(value, 5);
}

std::string EcuModel::refText() const
{
    const Page &p = page();
    if (p.format == None || (m_setupWalk && m_walkPage > 0))
        return {};
    std::string text;
    for (int i = 1; i <= 16; ++i)
        text += cellText(m_page, i);
    return text;
}

std::string EcuModel::mapBlockText() const
{
    std::string text;
    for (int r = 0; r < 16; ++r) {
        for (int l = 0; l < 16; ++l) {
            const int v = m_map[size_t(r * 16 + l)];
            if (v == 0) {
                text += "=0000";
            } else {
                text += ' ';
                text += printfInt("%04d", v * 5);
            }
        }
    }
    return text;
}

std::string EcuModel::ecuLogText()
{
    std::string text;
    std::normal_distribution<double> jitter(0.0, 1.0);
    for (int n = 0; n < 36; ++n) {
        const double rpm = 900 + n * 150;
        const int load = -18 + n;
        std::string rec = "#";
        rec += sixteenths(rpm / 1000);
        rec += sixteenths(rpm / 1000);
        rec += sixteenths(rpm / 1000) + "0";
        rec += printfInt("%3d", load);
        rec += printfInt("%3d", 12 + n / 2);
        rec += printfInt("%2d", std::min(99, n * 3));
        rec += printfInt("%3d", 70 + n / 3);
        rec += printfInt("%3d", 25);
        rec += printf2("%4.1f", 14.7 - n * 0.05 + jitter(m_random) * 0.05);
        rec += sixteenths(13.8);
        rec += hexByte(int(std::lround((1.5 + n * 0.2) * 21)));
        rec += hexByte(0);
        rec += char(flagBit | (n % 6 == 0 ? 8 : 0));
        rec += char(flagBit | (n % 9 == 0 ? 4 : 0));
        rec += char(flagBit);
        rec += "'";
        text += rec;
    }
    return text;
}

void EcuModel::updateEngine(double now)
{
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
        rpm = lerp(2700, 4500, x), load = lerp(-8, 12, x), tps = lerp(18, 95, x);
    } else {
        const double x = (t - 34) / 6;
        rpm = lerp(4500, 850, x), load = lerp(12, -18, x), tps = lerp(95, 0, x * 3);
    }
    std::normal_distribution<double> noise(0.0, 1.0);
    m_rpm = rpm + noise(m_random) * 15;
    m_load = load;
    m_tps = tps;
    m_water = 20 + 68 * (1 - std::exp(-now / 120));
    m_air = 22 + 6 * (1 - std::exp(-now / 300));
    m_battery = 13.8 + noise(m_random) * 0.05;
    auto hold = [&](const char *name, double &value) {
        const auto it = m_fixed.find(name);
        if (it != m_fixed.end())
            value = it->second;
    };
    hold("rpm", m_rpm);
    hold("load", m_load);
    hold("tps", m_tps);
    hold("water", m_water);
    hold("air", m_air);
    // The ratio comes from the engine burning map block 1's fuel.
    m_fuelCut = VirtualEngine::fuelCut(m_rpm, m_tps);
    const auto [rpmSite, loadSite] = runningCell();
    m_afr = m_engine.afr(now, rpmSite, loadSite, m_fuelCut, m_map.data(), m_random);
    hold("afr", m_afr);
}

std::pair<int, int> EcuModel::runningCell() const
{
    return {clampSite(m_rpm < 7250   ? int(std::lround(m_rpm / 500.0))
                      : m_rpm < 8500 ? 15
                                     : 16),
            clampSite(int(std::lround((m_load + 30) / 60 * 15)) + 1)};
}

std::string EcuModel::screenText(double now)
{
    updateEngine(now);
    const Page &p = page();
    const bool walking = m_setupWalk && m_walkPage > 0;
    const auto [rpmSite, loadSite] = runningCell();

    std::string s;
    s += m_options.faults.badType ? 'B' : m_options.ecuType;
    s += char(47 + loadSite);
    s += char(47 + rpmSite);
    s += walking ? 'S' : p.letter;
    s += fixed(lineOne(), 16); // 5-20

    std::string lineField;
    if (now < m_dataLogUntil)
        lineField = "DataLog";
    else if (now < m_savingUntil)
        lineField = " Saving";
    else
        lineField = fixed(printfInt("  %d", walking ? m_walkScreen : m_pageNumber), 7);
    if (walking)
        s += fixed(printfInt("Setup %03d", m_walkPage), 9) + lineField; // 21-36
    else
        s += printfInt("REF %02d", m_point) + (m_prog ? "PG" : "VW") + " " + lineField;

    const double injMs =
        m_fuelCut ? 0 : std::clamp(1.2 + (m_load + 30) / 60 * 9 + m_rpm / 3000, 0.5, 12.0);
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
    s += char(47 + (walking ? m_walkScreen : m_point));                          // 69 REF point
    s += char(47 + (walking ? m_walkPage : m_mainScreen ? 33 : m_pageNumber));   // 70 page
    s += ' ';                                                                    // 71
    s += char(flagBit);                                                          // 72 ecuBits
    s += char(flagBit | (m_water > 105 ? 2 : 0) | (m_rpm > 6500 ? 32 : 0));      // 73 alarms
    s += char(flagBit | (m_tps > 90 ? 1 : 0) | (m_tps > 10 && m_tps < 30 ? 2 : 0)); // 74
    s += char(flagBit);                                                             // 75 statusBits
    s += char(m_options.configByte);                                                // 76 configByte
    s += char(flagBit | (m_water > 85 ? 2 : 0) | (m_load > 15 ? 16 : 0) | (m_tps < 1 ? 32 : 0));
    s += "  "; // 78-79
    if (!m_options.shortScreens) {
        s += hexByte(43) + hexByte(45) + hexByte(10) + hexByte(0); // 80-87
    } else {
        s.resize(78);
    }
    return s;
}

std::string EcuModel::buildScreen(double now)
{
    const std::string text = screenText(now);
    std::string ref;
    char letter = 0;
    if (m_pendingTable) {
        letter = m_pendingTable;
        ref = mapBlockText();
        m_pendingTable = 0;
    } else if (m_logDue && now >= m_dataLogUntil) {
        letter = 'L';
        ref = ecuLogText();
        m_logDue = false;
    } else {
        ref = refText();
    }
    std::string screen(1, char(screenStart));
    screen += text;
    if (letter)
        screen[4] = letter;
    if (!ref.empty()) {
        // The REF text goes after the header and the display lines.
        screen.insert(1 + 36, std::string(1, char(refStart)) + ref + char(refEnd));
    }
    screen += char(screenEnd);
    if (m_options.faults.noise > 0 &&
        std::uniform_real_distribution<double>(0, 1)(m_random) < m_options.faults.noise)
        screen += char(std::uniform_int_distribution<int>(0, 255)(m_random));
    return screen;
}

void EcuModel::screenKey(uint8_t key, double now)
{
    const auto groupStart = [&](char group) {
        for (size_t i = 0; i < pages().size(); ++i)
            if (pages()[i].group == group)
                return int(i);
        return 0;
    };
    const auto enterGroup = [&](char group) {
        m_page = groupStart(group);
        m_pageNumber = 1;
        m_mainScreen = group == 'M';
        m_setupWalk = group == 'M';
        m_walkPage = 0;
        m_walkScreen = 1;
    };
    // Steps through the pages of the group: the fuel map has 16 (RPM sites), others one each.
    const auto stepPage = [&](int step) {
        const Page &p = page();
        if (p.format == Split) {
            m_pageNumber = std::clamp(m_pageNumber + step, 1, 16);
            return;
        }
        const int next = m_page + step;
        if (next >= 0 && next < int(pages().size()) && pages()[size_t(next)].group == p.group) {
            m_page = next;
            m_pageNumber += step;
        }
    };
    const bool walking = m_setupWalk && m_walkPage > 0;
    const auto edited = [&] {
        memoryChanged = true;
        if (m_options.faults.savingSeconds > 0)
            m_savingUntil = now + m_options.faults.savingSeconds;
    };
    switch (key) {
    case '*':
        m_streaming = true;
        break;
    case 'q':
        m_streaming = false;
        m_queue.clear();
        m_afterSaving.clear();
        break;
    case 252:
        m_streaming = true;
        break;
    case 253:
        m_transfer = true;
        m_streaming = false;
        m_queue.clear();
        m_afterSaving.clear();
        m_expect = Expect::Command;
        break;
    case 'p':
        m_prog = !m_prog;
        break;
    case ',':
        if (m_prog)
            stepPage(-1);
        break;
    case '.':
        if (m_prog)
            stepPage(1);
        break;
    case 'A':
        walking ? void(m_walkScreen = std::max(1, m_walkScreen - 1)) : stepPage(-1);
        break;
    case 'B':
        if (m_setupWalk) {
            m_walkPage = std::min(32, m_walkPage + 1);
            m_walkScreen = 1;
            m_mainScreen = false;
        } else {
            stepPage(1);
        }
        break;
    case 'C':
        if (walking)
            m_walkScreen = std::min(16, m_walkScreen + 1);
        else
            m_point = m_point % 16 + 1;
        break;
    case 'D':
        if (walking)
            m_walkScreen = std::max(1, m_walkScreen - 1);
        else
            m_point = (m_point + 14) % 16 + 1;
        break;
    case '=':
    case '-':
        if (m_prog && page().format != None && !walking) {
            uint8_t &v = cell(m_page, m_point);
            v = uint8_t(std::clamp(int(v) + (key == '=' ? 1 : -1), 0, 255));
            edited();
        }
        break;
    case 'c':
        if (page().format != None && !walking)
            m_copied = cell(m_page, m_point);
        break;
    case '+':
        if (m_prog && m_copied >= 0 && page().format != None && !walking) {
            cell(m_page, m_point) = uint8_t(m_copied);
            edited();
        }
        break;
    case 127:
        if (m_prog && page().format != None && !walking) {
            const int format = page().format;
            cell(m_page, m_point) = format == Degrees ? 64 : format == Percent ? 100 : 0;
            edited();
        }
        break;
    case 'M':
        enterGroup('M');
        break;
    case 't':
    case 'i':
    case 'f':
    case 'a':
    case 'w':
    case 'x':
    case 'o':
    case 's':
    case 'e':
    case 'd':
        enterGroup(char(key));
        break;
    case 'z':
    case 'Z':
        m_pendingTable = char(key);
        break;
    case '~':
        m_dataLogUntil = now + 0.6;
        m_logDue = true;
        break;
    default:
        break; // " ", "R", "/", "5", TAB: passed to the ECU, nothing shown
    }
}

// --- transfer mode -----------------------------------------------------------------------

bool EcuModel::dropThis(int command)
{
    const int count = ++m_commandCount[command];
    if (m_options.faults.silence)
        return true;
    const auto it = m_options.faults.drop.find(command);
    return it != m_options.faults.drop.end() && (it->second == 0 || it->second == count);
}

void EcuModel::answer(int command, const std::string &bytes)
{
    std::string out = bytes;
    const auto &extra = m_options.faults.extraByte;
    if (std::find(extra.begin(), extra.end(), command) != extra.end())
        out += char(0);
    m_queue += out;
}

std::string EcuModel::block(const uint8_t *data, int size, int command, bool badSum)
{
    std::string out(reinterpret_cast<const char *>(data), size_t(size));
    int sum = 0;
    for (int i = 0; i < size; ++i)
        sum += data[i];
    out += char((sum + (badSum ? 1 : 0)) & 255);
    const auto &wrong = m_options.faults.wrongEcho;
    const bool bad = std::find(wrong.begin(), wrong.end(), command) != wrong.end();
    out += char(bad ? command ^ 1 : command);
    return out;
}

std::string EcuModel::identity() const
{
    std::string id = fixed("Quorvanta ECU A", 16) + fixed("Setup 1.0", 9) + fixed("Prog 3.1", 8) +
                     fixed("QV-0001-SIM-0042", 16) + "OK";
    id[0] = 'Q';
    return id;
}

std::string EcuModel::setupScreenAnswer() const
{
    std::string a = "$$ ";
    a += fixed(std::string(settingNames[m_captureScreen - 1]) + printfInt(" P%02d", m_capturePage),
               16);
    a += "      ";
    a += printfInt("%02d", m_capturePage);
    a += "   ";
    return a; // 3 + 16 + 6 + 2 + 3 = 30
}

void EcuModel::transferByte(uint8_t byte, double now)
{
    (void)now;
    const auto &wrong = m_options.faults.wrongEcho;
    const auto echo = [&](int command) {
        const bool bad = std::find(wrong.begin(), wrong.end(), command) != wrong.end();
        answer(command, std::string(1, char(bad ? command ^ 1 : command)));
    };
    switch (m_expect) {
    case Expect::Data: {
        const int index = m_writeIndex++;
        m_map[size_t((m_writeBlock - 1) * 256 + index)] = byte;
        const auto &fault = m_options.faults.wrongDataEcho;
        const bool bad = fault && fault->first == m_writeBlock && fault->second == index;
        if (!m_options.faults.silence)
            m_queue += char(bad ? byte ^ 0xFF : byte);
        if (m_writeIndex == 256)
            m_expect = Expect::Command;
        return;
    }
    case Expect::Parameter:
        if (m_parametersLeft == 4 && byte >= 176 && byte < 208)
            m_flashPage = byte - 176;
        if (--m_parametersLeft == 0)
            m_expect = Expect::Command;
        if (!dropThis(byte))
            echo(byte);
        return;
    case Expect::Raw:
        if (--m_rawLeft == 0)
            m_expect = Expect::Command;
        return;
    case Expect::Command:
        break;
    }

    const int command = byte;
    if (command == 252) {
        m_transfer = false;
        m_streaming = true;
        return;
    }
    if (command == 253)
        return;
    const bool drop = dropThis(command);
    const bool afterC1 = m_afterC1;
    m_afterC1 = command == 193;
    const auto &badBlocks = m_options.faults.badChecksumBlock;
    if (command == 254) {
        if (!drop)
            answer(command, identity());
    } else if (command >= 225 && command <= 232) {
        const int n = command - 224;
        const auto spoiled = badBlocks.find(n);
        const bool bad = spoiled != badBlocks.end() &&
                         (spoiled->second == 0 || spoiled->second == m_commandCount[command]);
        if (!drop)
            answer(command, block(&m_map[size_t((n - 1) * 256)], 256, command, bad));
    } else if (command == 196) {
        std::vector<uint8_t> ram(256);
        for (int i = 0; i < 256; ++i)
            ram[size_t(i)] = uint8_t(i ^ 0x5A);
        if (!drop)
            answer(command, block(ram.data(), 256, command, false));
    } else if (command == 233) {
        const auto &badFlash = m_options.faults.badChecksumFlash;
        const bool bad = std::find(badFlash.begin(), badFlash.end(), m_flashPage) != badFlash.end();
        if (!drop)
            answer(command, block(&m_flash[size_t(m_flashPage * 1024)], 1024, command, bad));
    } else if (command == 250) {
        m_expect = Expect::Parameter;
        m_parametersLeft = 4;
        if (!drop)
            echo(command);
    } else if (command >= 241 && command <= 248) {
        m_writeBlock = command - 240;
        m_writeIndex = 0;
        m_expect = Expect::Data;
        if (!drop)
            echo(command);
    } else if (command == 193 || command == 194 || command == 195) {
        if (command == 195 && afterC1) {
            std::fill(m_map.begin(), m_map.end(), uint8_t(255));
            memoryChanged = true;
        }
        if (command == 194)
            memoryChanged = true;
        if (!drop)
            echo(command);
    } else if (command == 249) {
        m_expect = Expect::Raw;
        m_rawLeft = 18;
        if (!drop)
            echo(command);
    } else if (command == 198 || command == 199 || command == 237 || command == 239) {
        if (!drop)
            echo(command);
    } else if (command == '$' || command == '{' || command == '}') {
        if (command == '$') {
            m_capturePage = 1;
            m_captureScreen = 1;
        } else if (command == '{') {
            m_capturePage = std::min(32, m_capturePage + 1);
            m_captureScreen = 1;
        } else {
            m_captureScreen = std::min(16, m_captureScreen + 1);
        }
        if (!drop)
            answer(command, setupScreenAnswer());
    }
    // Anything else is not a command: no answer.
}

// --- the line ----------------------------------------------------------------------------

void EcuModel::receive(uint8_t byte, double now)
{
    if (m_transfer)
        transferByte(byte, now);
    else
        screenKey(byte, now);
    if (m_transfer && !m_queue.empty() && m_options.faults.delayMs > 0)
        pausedUntil = std::max(pausedUntil, now + m_options.faults.delayMs / 1000.0);
}

std::string EcuModel::nextOutput(double now, size_t maxBytes)
{
    if (now < pausedUntil)
        return {};
    if (m_queue.empty() && !m_afterSaving.empty() && now >= m_savingUntil) {
        m_queue.swap(m_afterSaving);
        m_afterSaving.clear();
    }
    if (m_queue.empty() && m_afterSaving.empty() && m_streaming && !m_transfer) {
        m_queue = buildScreen(now);
        // While it saves, the ECU stops in the middle of a screen, right after " Saving".
        if (now < m_savingUntil) {
            m_afterSaving = m_queue.substr(37);
            m_queue.resize(37);
        }
    }
    std::string out = m_queue.substr(0, maxBytes);
    m_queue.erase(0, out.size());
    return out;
}

bool EcuModel::command(const std::string &line, double now)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "quit")
        return true;
    if (word == "rpm" || word == "load" || word == "tps" || word == "water" || word == "air" ||
        word == "afr") {
        double v = 0;
        if (!(in >> v))
            return false;
        m_fixed[word] = v;
        return true;
    }
    if (word == "errors") {
        return bool(in >> m_errors);
    }
    if (word == "fault") {
        std::string rule;
        in >> rule;
        return addFault(m_options.faults, rule);
    }
    if (word == "clear-faults") {
        m_options.faults = Faults{};
        return true;
    }
    if (word == "release") {
        m_fixed.clear();
        return true;
    }
    if (word == "pause") {
        double s = 0;
        if (!(in >> s))
            return false;
        pausedUntil = now + s;
        return true;
    }
    return false;
}

} // namespace sim
