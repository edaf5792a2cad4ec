/*
 * Produces screen mode's byte stream. Each screen holds a start byte, header and display text, an
 * optional REF block, engine readings, flag bytes and an end byte. key() only records requests:
 * streaming, a map block, the log, or a save window. next() turns them into output, so the caller
 * must keep calling it. An edit made with a save delay splits the next screen and holds back its
 * second part until the save ends.
 */
#include "ScreenStream.h"

#include "SimText.h"

#include <utility>

namespace sim {

using namespace text;

void ScreenStream::key(uint8_t key, double now)
{
    switch (key) {
    case '*':
    case 252:
        m_streaming = true;
        break;
    case 'z':
    case 'Z':
        m_pendingTable = char(key);
        break;
    case '~':
        // The display reads "DataLog" for 0.6 s, and the log screen is sent once after that.
        m_dataLogUntil = now + 0.6;
        m_logDue = true;
        break;
    default:
        // Only a key that changed memory marks it changed, and it opens a save window only when
        // the savingSeconds fault is set.
        if (m_display.key(key)) {
            m_memory.changed = true;
            if (m_options.faults.savingSeconds > 0)
                m_savingUntil = now + m_options.faults.savingSeconds;
        }
        break;
    }
}

void ScreenStream::stop()
{
    m_streaming = false;
    m_afterSaving.clear();
}

std::string ScreenStream::next(double now)
{
    // While a held-back rest waits, no new screen is built; the rest goes out whole once the save
    // window has ended.
    if (!m_afterSaving.empty())
        return now >= m_savingUntil ? std::exchange(m_afterSaving, {}) : std::string();
    if (!m_streaming)
        return {};
    std::string screen = buildScreen(now);
    // While it saves, the ECU stops in the middle of a screen, right after " Saving".
    if (now < m_savingUntil) {
        // Index 0 is the start byte, so the first 37 bytes end with line two, whose busy field
        // reads " Saving" unless the DataLog window is also open.
        m_afterSaving = screen.substr(37);
        screen.resize(37);
    }
    return screen;
}

std::string ScreenStream::screenText(double now)
{
    // The engine is advanced first so the running cell, data fields and bits all describe the same
    // moment.
    m_engine.update(now, m_memory.map.data(), m_random);
    const auto [rpmSite, loadSite] = m_engine.runningCell();

    std::string s;
    s += m_options.faults.badType ? 'B' : m_options.ecuType;
    s += char(47 + loadSite);
    s += char(47 + rpmSite);
    s += m_display.letter();
    s += fixed(m_display.lineOne(), 16); // 5-20
    // DataLog wins over Saving when both windows are open.
    const std::string busy = now < m_dataLogUntil  ? "DataLog"
                             : now < m_savingUntil ? " Saving"
                                                   : "";
    s += m_display.lineTwo(busy);       // 21-36
    s += m_engine.dataFields();         // 37-68
    s += m_display.selectedPointCode(); // 69 REF point
    s += m_display.selectedPageCode();  // 70 page
    s += ' ';                           // 71
    s += char(flagBit);                 // 72 ecuBits
    s += char(m_engine.alarmBits());    // 73 alarms
    s += char(m_engine.modeBits());     // 74
    s += char(flagBit);                 // 75 statusBits
    s += char(m_options.configByte);    // 76 configByte
    s += char(m_engine.outputBits());   // 77
    s += "  ";                          // 78-79
    if (!m_options.shortScreens) {
        s += hexByte(43) + hexByte(45) + hexByte(10) + hexByte(0); // 80-87
    } else {
        s.resize(78);
    }
    return s;
}

std::string ScreenStream::buildScreen(double now)
{
    const std::string text = screenText(now);
    std::string ref;
    char letter = 0;
    // A requested map block takes the REF slot before a due log, and the log waits until its
    // DataLog window has passed; either replaces the screen letter at index 4, which is position 4
    // after the start byte.
    if (m_pendingTable) {
        letter = m_pendingTable;
        ref = mapBlockText();
        m_pendingTable = 0;
    } else if (m_logDue && now >= m_dataLogUntil) {
        letter = 'L';
        ref = ecuLogText();
        m_logDue = false;
    } else {
        ref = m_display.refText();
    }
    std::string screen(1, char(screenStart));
    screen += text;
    if (letter)
        screen[4] = letter;
    // Index 37 is the start byte plus the 36 characters up to the end of line two.
    if (!ref.empty()) {
        // The REF text goes after the header and the display lines.
        screen.insert(1 + 36, std::string(1, char(refStart)) + ref + char(refEnd));
    }
    screen += char(screenEnd);
    // With noise set to 0.1, about one screen in ten gets one random byte after its end byte.
    if (m_options.faults.noise > 0 &&
        std::uniform_real_distribution<double>(0, 1)(m_random) < m_options.faults.noise)
        screen += char(std::uniform_int_distribution<int>(0, 255)(m_random));
    return screen;
}

// The fuel map as the programmer's map block: RPM-site-major records of a flag (" " or "=")
// and four digits.
std::string ScreenStream::mapBlockText() const
{
    std::string text;
    // 256 five-character records, RPM site major, so record r*16+l holds the byte that fuel page
    // r+1 shows at point l+1, in the same form as the Split value text.
    for (int r = 0; r < 16; ++r) {
        for (int l = 0; l < 16; ++l) {
            const int v = m_memory.map[size_t(r * 16 + l)];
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

std::string ScreenStream::ecuLogText()
{
    std::string text;
    std::normal_distribution<double> jitter(0.0, 1.0);
    // 36 records, RPM 900 to 6150 in steps of 150 and load -18 to 17; only the air-fuel field gets
    // random jitter.
    for (int n = 0; n < 36; ++n) {
        const double rpm = 900 + n * 150;
        const int load = -18 + n;
        std::string rec = "#";
        // RPM in thousands as sixteenths: 900 gives 0.9, and 0.9*16 = 14.4 rounds to 14, so "0E".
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
        // For n = 0, lround(1.5*21 = 31.5) gives 32, written "20".
        rec += hexByte(int(std::lround((1.5 + n * 0.2) * 21)));
        rec += hexByte(0);
        // Every sixth record (n = 0, 6, ...) sets 8 in this flag byte, and every ninth sets 4 in
        // the next.
        rec += char(flagBit | (n % 6 == 0 ? 8 : 0));
        rec += char(flagBit | (n % 9 == 0 ? 4 : 0));
        rec += char(flagBit);
        rec += "'";
        text += rec;
    }
    return text;
}

} // namespace sim
