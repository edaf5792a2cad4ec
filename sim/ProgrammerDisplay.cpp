/*
 * Turns programmer keys into selection changes and byte edits in the map memory, and renders the
 * selection as fixed-width display text. key() alone changes state. lineOne, lineTwo, refText and
 * the position codes only read m_page, m_pageNumber and m_point, or the walk page and screen while
 * the setup walk is running; the walk is begun from the main group with B.
 */
#include "ProgrammerDisplay.h"

#include "SimText.h"

#include <algorithm>

namespace sim {

using namespace text;

uint8_t &ProgrammerDisplay::cell(int point) const
{
    // Fuel pages use the page number as the RPM site in bytes 0-255, so page 2 point 1 is byte 16;
    // other pages use their row after byte 256, so row 4 point 3 is byte 256+64+2 = 322.
    if (page().format == ProgrammerPage::Split)
        return m_memory.map[size_t((m_pageNumber - 1) * 16 + point - 1)];
    return m_memory.map[size_t(256 + page().row * 16 + point - 1)];
}

void ProgrammerDisplay::enterGroup(char group)
{
    m_page = ProgrammerPage::groupStart(group);
    m_pageNumber = 1;
    // Only the main group arms the walk, and it starts only once B lifts the walk page above 0.
    m_mainScreen = group == 'M';
    m_setupWalk = group == 'M';
    m_walkPage = 0;
    m_walkScreen = 1;
}

// Steps through the pages of the group: the fuel map has 16 (RPM sites), others one each.
void ProgrammerDisplay::stepPage(int step)
{
    const ProgrammerPage &p = page();
    if (p.format == ProgrammerPage::Split) {
        m_pageNumber = std::clamp(m_pageNumber + step, 1, 16);
        return;
    }
    // Other pages move through the table only while the neighbouring entry has the same group key,
    // so a step past either end of the group is ignored and the page number stays in step with the
    // table index.
    const auto &pages = ProgrammerPage::all();
    const int next = m_page + step;
    if (next >= 0 && next < int(pages.size()) && pages[size_t(next)].group == p.group) {
        m_page = next;
        m_pageNumber += step;
    }
}

bool ProgrammerDisplay::key(uint8_t key)
{
    switch (key) {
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
        walking() ? void(m_walkScreen = std::max(1, m_walkScreen - 1)) : stepPage(-1);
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
    // C and D wrap the point: C takes 16 to 1, and D computes (1+14)%16+1 = 16 from 1.
    case 'C':
        if (walking())
            m_walkScreen = std::min(16, m_walkScreen + 1);
        else
            m_point = m_point % 16 + 1;
        break;
    case 'D':
        if (walking())
            m_walkScreen = std::max(1, m_walkScreen - 1);
        else
            m_point = (m_point + 14) % 16 + 1;
        break;
    case '=':
    case '-':
        // Edits need PROG mode and a page with values; the byte saturates at 0 and 255 instead of
        // wrapping, and true tells the caller the memory changed.
        if (m_prog && editable()) {
            uint8_t &v = cell(m_point);
            v = uint8_t(std::clamp(int(v) + (key == '=' ? 1 : -1), 0, 255));
            return true;
        }
        break;
    case 'c':
        // Copy works in VIEW mode too; m_copied stays -1 until a copy, which keeps '+' from
        // pasting.
        if (editable())
            m_copied = cell(m_point);
        break;
    case '+':
        if (m_prog && m_copied >= 0 && editable()) {
            cell(m_point) = uint8_t(m_copied);
            return true;
        }
        break;
    case 127:
        if (m_prog && editable()) {
            cell(m_point) = page().clearedValue();
            return true;
        }
        break;
    case 'M':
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
    default:
        break; // " ", "R", "/", "5", TAB: passed to the ECU, nothing shown
    }
    return false;
}

std::string ProgrammerDisplay::lineOne() const
{
    if (walking())
        return fixed(settingNames[m_walkScreen - 1], 11) + printfInt("P%02d ", m_walkPage) + " ";
    const ProgrammerPage &p = page();
    if (p.letter == 'M')
        return "Quorvanta ECU A ";
    if (p.letter == 'D')
        return "Data Screen     ";
    // name (5-9), page (10-14), cleared flag (15), selected value (16-20)
    std::string value = cellText(m_point);
    char flag = ' ';
    // Split text such as " 0125" (byte 25) becomes "01.25", with a zero byte's "=" moved into the
    // flag; wide text drops the first of its six characters; other formats are right-aligned in
    // five, so " 10" becomes "   10".
    if (p.format == ProgrammerPage::Split) {
        flag = value[0] == '=' ? '=' : ' ';
        value = value.substr(1, 2) + "." + value.substr(3, 2);
    } else if (p.format == ProgrammerPage::Wide) {
        value = value.substr(1);
    } else {
        value = fixed(value, 5);
        value = std::string(5 - std::min<size_t>(5, value.find_last_not_of(' ') + 1), ' ') +
                value.substr(0, value.find_last_not_of(' ') + 1);
    }
    return std::string(p.name) + printfInt(" p%02d ", m_pageNumber).substr(0, 5) + flag +
           fixed(value, 5);
}

std::string ProgrammerDisplay::lineTwo(const std::string &busy) const
{
    // A busy word and the padded number are both seven characters, so either way the line stays 16
    // wide.
    const std::string lineField =
        busy.empty() ? fixed(printfInt("  %d", walking() ? m_walkScreen : m_pageNumber), 7) : busy;
    if (walking())
        return fixed(printfInt("Setup %03d", m_walkPage), 9) + lineField;
    return printfInt("REF %02d", m_point) + (m_prog ? "PG" : "VW") + " " + lineField;
}

std::string ProgrammerDisplay::refText() const
{
    if (page().format == ProgrammerPage::None || walking())
        return {};
    std::string text;
    for (int i = 1; i <= 16; ++i)
        text += cellText(i);
    return text;
}

char ProgrammerDisplay::selectedPointCode() const
{
    // The code is 47 plus the 1-based selection, so point 1 is '0'; on the main screen the page
    // code is built from 33.
    return char(47 + (walking() ? m_walkScreen : m_point));
}

char ProgrammerDisplay::selectedPageCode() const
{
    return char(47 + (walking() ? m_walkPage : m_mainScreen ? 33 : m_pageNumber));
}

} // namespace sim
