#pragma once

#include "common/ControlPanel.h"
#include "console/KeyMap.h"
#include "link/LinkLamps.h"
#include "live/MainLayout.h"
#include "live/ProgrammerDisplay.h"

#include <QObject>

// Paints the main window's frame of the live screen from typed state: the programmer display
// (its lines, status, raw screen and tones), which parts are shown, the link's lamps, the keypad
// graphic and the key readout that keeps the keyboard's focus.
class MainDisplayView : public QObject
{
    Q_OBJECT
public:
    MainDisplayView(ControlPanel &panel, ProgrammerDisplay &display, MainLayout &layout,
                    LinkLamps &lamps, KeyController &keys, QObject *parent = nullptr);

    // The colour a tone of the programmer display is painted in.
    static Rgb colourOf(ProgrammerDisplay::Tone tone);
    // The colour of a keypad shape in a state.
    static Rgb colourOf(KeyMap::Shape shape, KeyController::ShapeState state);

    // The keyboard back to the key readout.
    void focusKeys();

private:
    void paintDisplay(ProgrammerDisplay::Field field);
    void paintPart(MainLayout::Part part, bool shown);
    void paintTone(ControlPanel::Handle control, ProgrammerDisplay::Tone tone);

    ControlPanel &m_panel;
    ProgrammerDisplay &m_display;
    ControlPanel::Handle m_line1, m_line2, m_frame, m_status, m_rawScreen, m_table1, m_table2;
    ControlPanel::Handle m_parts[MainLayout::partCount] = {};
    ControlPanel::Handle m_rawRef;
    ControlPanel::Handle m_lamps[2] = {};
    ControlPanel::Handle m_shapes[KeyController::shapeCount] = {};
};
