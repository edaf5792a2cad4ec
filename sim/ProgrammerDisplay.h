#pragma once

#include "EcuMemory.h"
#include "ProgrammerPages.h"

#include <cstdint>
#include <string>

// The hand-held programmer inside the virtual ECU: which page and REF point are selected,
// VIEW or PROG mode, the setup walk, and the value edits the keys make in the map memory.
// It writes the screen's display lines, its REF text and the selection positions.
namespace sim {

class ProgrammerDisplay
{
public:
    explicit ProgrammerDisplay(EcuMemory &memory) : m_memory(memory) {}

    // A key of screen mode; true when it edited the map memory.
    bool key(uint8_t key);

    // The screen-type letter (position 4).
    char letter() const { return walking() ? 'S' : page().letter; }
    // Display line 1 (positions 5-20).
    std::string lineOne() const;
    // Display line 2 (positions 21-36); `busy` ("DataLog", " Saving") replaces the page number.
    std::string lineTwo(const std::string &busy) const;
    // The sixteen values of the page (empty on pages without any and in the setup walk).
    std::string refText() const;
    // Positions 69 and 70: the selected REF point and page.
    char selectedPointCode() const;
    char selectedPageCode() const;

private:
    const ProgrammerPage &page() const { return ProgrammerPage::all()[size_t(m_page)]; }
    bool walking() const { return m_setupWalk && m_walkPage > 0; }
    bool editable() const { return page().format != ProgrammerPage::None && !walking(); }
    uint8_t &cell(int point) const;
    std::string cellText(int point) const { return page().valueText(cell(point)); }
    void enterGroup(char group);
    void stepPage(int step);

    EcuMemory &m_memory;
    bool m_prog = false;
    int m_page = 0;       // index into ProgrammerPage::all()
    int m_pageNumber = 1; // 1-16 within the group (the fuel map: the RPM site)
    int m_point = 1;      // selected REF point 1-16
    bool m_mainScreen = true;
    bool m_setupWalk = false;
    int m_walkPage = 0; // 1-32 while walking the setup pages
    int m_walkScreen = 1;
    int m_copied = -1;
};

} // namespace sim
