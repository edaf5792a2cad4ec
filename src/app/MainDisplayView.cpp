/*
 * Paints the programmer display, the shown parts, the link lamps, the keypad shapes and the key
 * readout onto the control panel. The constructor looks up each control handle once by name. It
 * stores them in arrays indexed by the enum value of a part, lamp or keypad shape, so the tables
 * below must keep one entry per value. After that, each connected signal repaints only the control
 * it concerns, reading the current value from its source. A tone or shape state of None leaves the
 * control's colour as it was.
 */
#include "MainDisplayView.h"

#include "MainControls.h"

namespace {

using Part = MainLayout::Part;

// The control of each part of the main screen (the raw readouts also paint their REF text).
constexpr struct
{
    // The constructor stores each entry's handle at the part's enum index, so a part with no entry
    // here keeps the default handle in m_parts.
    Part part;
    const char *control;
} partControls[] = {
    {Part::Help, MainControls::helpFrame},
    {Part::Help1, MainControls::help1},
    {Part::Help2, MainControls::help2},
    {Part::Help3, MainControls::help3},
    {Part::RefPoints, MainControls::refPointsFrame},
    {Part::Table, MainControls::table},
    {Part::TableSpare, MainControls::tableSpare},
    {Part::Chart, MainControls::mapChart},
    {Part::Data, MainControls::dataFrame},
    {Part::Gauges, MainControls::gaugesFrame},
    {Part::TouchKeys, MainControls::touchKeysFrame},
    {Part::TouchFunctions, MainControls::touchFunctionsFrame},
    {Part::RawReadouts, MainControls::rawScreen},
};

// Indexed by keypad shape; slot 0 has no control and the constructor's loop starts at 1, so
// m_shapes[0] stays at its default.
constexpr const char *shapeControls[KeyController::shapeCount] = {
    nullptr,
    MainControls::keypadLeft,
    MainControls::keypadUp,
    MainControls::keypadRight,
    MainControls::keypadDown,
    MainControls::keypadProg,
    MainControls::keypadRec,
};

} // namespace

MainDisplayView::MainDisplayView(ControlPanel &panel, ProgrammerDisplay &display,
                                 MainLayout &layout, LinkLamps &lamps, KeyController &keys,
                                 QObject *parent)
    : QObject(parent), m_panel(panel), m_display(display)
{
    // Looks up a control on the panel by its name, wrapping the C string as Latin-1.
    const auto h = [&panel](const char *name) { return panel.handle(QLatin1String(name)); };
    m_line1 = h(MainControls::displayLine1);
    m_line2 = h(MainControls::displayLine2);
    m_frame = h(MainControls::programmerDisplay);
    m_status = h(MainControls::currentStatus);
    m_rawScreen = h(MainControls::rawScreen);
    m_rawRef = h(MainControls::rawRef);
    m_table1 = h(MainControls::table);
    m_table2 = h(MainControls::tableSpare);
    for (const auto &p : partControls)
        m_parts[int(p.part)] = h(p.control);
    m_lamps[int(LinkLamps::Lamp::Send)] = h(MainControls::sendLamp);
    m_lamps[int(LinkLamps::Lamp::Receive)] = h(MainControls::receiveLamp);
    // Starts at 1 because shape slot 0 has no control name.
    for (int s = 1; s < KeyController::shapeCount; ++s)
        m_shapes[s] = h(shapeControls[s]);

    // The programmer display writes white on its tone.
    m_panel.setFore(m_line1, Colors::white);
    // The fore colour is set only here; the tone handlers below change only the back colour.
    m_panel.setFore(m_line2, Colors::white);

    connect(&display, &ProgrammerDisplay::changed, this, &MainDisplayView::paintDisplay);
    connect(&layout, &MainLayout::partShown, this, &MainDisplayView::paintPart);
    connect(&lamps, &LinkLamps::changed, this, [this](LinkLamps::Lamp lamp, bool red) {
        // A true flag paints the lamp red, false paints it green; Terminal passes false for both
        // lamps at start.
        m_panel.setBack(m_lamps[int(lamp)], red ? Colors::red : Colors::green);
    });
    connect(&keys, &KeyController::shapeChanged, this,
            [this](KeyMap::Shape shape, KeyController::ShapeState state) {
                // A None state leaves the shape's colour unchanged.
                if (state != KeyController::ShapeState::None)
                    m_panel.setBack(m_shapes[int(shape)], colourOf(shape, state));
            });
    connect(&keys, &KeyController::keyShown, this, [this](int virtualKey) {
        // Shows the virtual key's number in the key readout.
        m_panel.setText(MainControls::keyPressed, QString::number(virtualKey));
    });
    connect(&keys, &KeyController::focusRequested, this, &MainDisplayView::focusKeys);
}

void MainDisplayView::focusKeys()
{
    m_panel.focus(MainControls::keyPressed);
}

// View is blue, Prog and Busy red, Off dark grey; None and any unlisted value fall through to
// white, though paintTone never asks for None.
Rgb MainDisplayView::colourOf(ProgrammerDisplay::Tone tone)
{
    switch (tone) {
    case ProgrammerDisplay::Tone::View:
        return Colors::blue;
    case ProgrammerDisplay::Tone::Prog:
    case ProgrammerDisplay::Tone::Busy:
        return Colors::red;
    case ProgrammerDisplay::Tone::Off:
        return Colors::darkGrey;
    case ProgrammerDisplay::Tone::None:
        break;
    }
    return Colors::white;
}

// Pressed decides first. For example, Prog pressed gives grey and Rec at rest gives grey. An arrow
// that is pressed gives red, an arrow that is Off gives dark grey, and an arrow in any other state
// gives blue.
Rgb MainDisplayView::colourOf(KeyMap::Shape shape, KeyController::ShapeState state)
{
    using State = KeyController::ShapeState;
    switch (shape) {
    case KeyMap::Shape::Prog: // red at rest, grey pressed
        return state == State::Pressed ? Colors::grey : Colors::red;
    case KeyMap::Shape::Rec: // grey at rest, red pressed
        return state == State::Pressed ? Colors::red : Colors::grey;
    default: // the arrows: blue at rest, red pressed, dark while disconnected
        return state == State::Pressed ? Colors::red
               : state == State::Off   ? Colors::darkGrey
                                       : Colors::blue;
    }
}

void MainDisplayView::paintTone(ControlPanel::Handle control, ProgrammerDisplay::Tone tone)
{
    // A None tone keeps the colour painted last.
    if (tone != ProgrammerDisplay::Tone::None)
        m_panel.setBack(control, colourOf(tone));
}

void MainDisplayView::paintDisplay(ProgrammerDisplay::Field field)
{
    using Field = ProgrammerDisplay::Field;
    // Each field repaints just its own control, reading the display's current value for it.
    switch (field) {
    case Field::Line1:
        m_panel.setText(m_line1, m_display.line1());
        break;
    case Field::Line2:
        m_panel.setText(m_line2, m_display.line2());
        break;
    case Field::Line1Tone:
        paintTone(m_line1, m_display.line1Tone());
        break;
    case Field::Line2Tone:
        paintTone(m_line2, m_display.line2Tone());
        break;
    case Field::FrameTone:
        paintTone(m_frame, m_display.frameTone());
        break;
    case Field::TableTone:
        // The single table tone is painted on both table controls so they stay alike.
        paintTone(m_table1, m_display.tableTone());
        paintTone(m_table2, m_display.tableTone());
        break;
    case Field::Status:
        m_panel.setText(m_status, m_display.status());
        break;
    case Field::RawScreen:
        m_panel.setText(m_rawScreen, m_display.rawScreen());
        break;
    }
}

void MainDisplayView::paintPart(MainLayout::Part part, bool shown)
{
    m_panel.setVisible(m_parts[int(part)], shown);
    // The REF text is its own control beside the raw screen, so it is shown and hidden together
    // with the raw readouts.
    if (part == Part::RawReadouts)
        m_panel.setVisible(m_rawRef, shown);
}
