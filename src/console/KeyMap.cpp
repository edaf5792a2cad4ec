/*
 * Turns the main window's key presses into ECU key codes or local actions. virtualKeyOf() reduces
 * a Qt key to a virtual-key code, find() looks that code up in a fixed table, and
 * KeyController::keyDown() carries out the entry. It either sends the key through the session,
 * calls a KeyActions handler or switches a MainLayout panel, and it may mark a keypad shape
 * pressed. keyUp() sets the shapes to idle while connected and asks for the focus back. The
 * touch-panel methods switch the gauges and touch-functions panels as a pair.
 */
#include "KeyMap.h"

#include "link/LinkSession.h"
#include "live/MainLayout.h"

#include <Qt>

namespace KeyMap {

namespace {

using A = Action;
using S = Shape;

// Holds one entry per virtual-key code; a code that is not listed does nothing. Only the entries
// for 20 and 84 need a live link. Several codes share an action, for example 187 and 190 both
// increment.
constexpr Entry table[] = {
    {8, A::Send, Key::Tab},
    {9, A::Send, Key::Tab},
    {16, A::ClearCaptures},
    {17, A::ClearCaptures},
    {20, A::ToggleTouchKeys, {}, true},
    {27, A::Send, Key::MainScreen},
    {32, A::Space},
    {33, A::Send, Key::PageUp},
    {34, A::Send, Key::PageDown},
    {36, A::Send, Key::MainScreen},
    {37, A::Send, Key::Left, false, S::Left},
    {38, A::Send, Key::Up, false, S::Up},
    {39, A::Send, Key::Right, false, S::Right},
    {40, A::Send, Key::Down, false, S::Down},
    {45, A::Send, Key::TakeCopy},
    {46, A::Send, Key::ClearCell},
    {53, A::Send, Key::Key5},
    {54, A::Send, Key::Key5},
    {65, A::Send, Key::AccelPump},
    {67, A::Send, Key::PasteCopy},
    {68, A::Send, Key::DataScreens},
    {69, A::Send, Key::EcuSetup},
    {70, A::Send, Key::FuelMaps},
    {71, A::Chart},
    {72, A::CellHistory},
    {73, A::Send, Key::IgnitionMaps},
    {76, A::Send, Key::LoadMaps},
    {77, A::Send, Key::ProgView, false, S::Prog},
    {79, A::Send, Key::Options},
    {80, A::Send, Key::ProgView, false, S::Prog},
    {82, A::QuickLog, {}, false, S::Rec},
    {83, A::Send, Key::Setup},
    {84, A::TableView, {}, true},
    {87, A::Send, Key::TempMaps},
    {88, A::Send, Key::AuxOutputs},
    {122, A::Send, Key::KeyR},
    {123, A::Send, Key::LoadEcuLog},
    {187, A::Send, Key::Increment},
    {188, A::Send, Key::Decrement},
    {189, A::Send, Key::Decrement},
    {190, A::Send, Key::Increment},
    {191, A::Send, Key::KeySlash},
};

} // namespace

// A linear search that returns the first match. No code appears twice in the table, so its order
// does not matter.
const Entry *find(int virtualKey)
{
    for (const Entry &entry : table)
        if (entry.virtualKey == virtualKey)
            return &entry;
    return nullptr;
}

int virtualKeyOf(int qtKey)
{
    // Qt's codes for A-Z and 0-9 equal their ASCII values, which are also their virtual-key codes.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes
    // F1 becomes 112, so F11 is 122 and F12 is 123, the two function keys in the table.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    // Shifted symbols map to their unshifted key. Shift+5 arrives as Key_Percent and becomes 53,
    // the 5 entry, and Key_Plus becomes 187, an increment.
    static constexpr struct
    {
        int qt;
        int vk;
    } keys[] = {
        {Qt::Key_Backspace, 8},
        {Qt::Key_Tab, 9},
        {Qt::Key_Backtab, 9},
        {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},
        {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},
        {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},
        // The shifted symbols of the digit row are their digit keys.
        {Qt::Key_ParenRight, 48},
        {Qt::Key_Exclam, 49},
        {Qt::Key_At, 50},
        {Qt::Key_NumberSign, 51},
        {Qt::Key_Dollar, 52},
        {Qt::Key_Percent, 53},
        {Qt::Key_AsciiCircum, 54},
        {Qt::Key_Ampersand, 55},
        {Qt::Key_Asterisk, 56},
        {Qt::Key_ParenLeft, 57},
        {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},
        {Qt::Key_Comma, 188},
        {Qt::Key_Less, 188},
        {Qt::Key_Minus, 189},
        {Qt::Key_Underscore, 189},
        {Qt::Key_Period, 190},
        {Qt::Key_Greater, 190},
        {Qt::Key_Slash, 191},
        {Qt::Key_Question, 191},
    };
    for (const auto &k : keys)
        if (k.qt == qtKey)
            return k.vk;
    // No table entry uses 0, so find() returns null for a key this function does not know.
    return 0;
}

} // namespace KeyMap

using namespace KeyMap;

KeyController::KeyController(LinkSession &session, MainLayout &layout, KeyActions &actions,
                             QObject *parent)
    : QObject(parent), m_session(session), m_layout(layout), m_actions(&actions)
{
}

// Stores the state and emits shapeChanged every time, even when the state is unchanged.
void KeyController::setShape(Shape shape, ShapeState state)
{
    m_shapes[size_t(shape)] = state;
    emit shapeChanged(shape, state);
}

bool KeyController::keyDown(int virtualKey)
{
    constexpr int escapeKey = 27;
    // Checked before anything else, so a locked keyboard neither ends a reconnect wait nor emits
    // keyShown.
    if (m_actions->keysLocked())
        return true; // a capture sweep owns the keyboard
    // While reconnecting, Esc only stops the wait and never reaches its table entry that sends
    // MainScreen.
    if (virtualKey == escapeKey && m_session.reconnecting()) {
        m_session.stopReconnecting(); // Esc ends a wait for the adapter
        return true;
    }
    // Emitted for every key that gets past the two early returns, including keys that find() does
    // not know.
    emit keyShown(virtualKey);
    const Entry *entry = find(virtualKey);
    if (!entry)
        return false;
    // A key that needs the link still counts as handled while disconnected, but nothing is sent
    // and no shape is painted.
    if (entry->needsConnection && !m_session.linkConnected())
        return true;
    if (entry->paint != Shape::None)
        setShape(entry->paint, ShapeState::Pressed);
    switch (entry->action) {
    case Action::Send:
        m_session.send(entry->key);
        break;
    case Action::ClearCaptures:
        m_actions->clearCaptures();
        // Turning trail mode off here does not emit cellHistoryStarted.
        m_cellHistoryMode = false;
        m_actions->clearTrail();
        break;
    case Action::ToggleTouchKeys:
        m_layout.toggle(MainLayout::Part::TouchKeys);
        break;
    case Action::Space:
        space();
        break;
    case Action::Chart:
        m_actions->showChart();
        break;
    case Action::CellHistory:
        // H does nothing while the table is hidden, and the signal fires only when the trail turns
        // on.
        if (m_layout.tableShown()) {
            m_cellHistoryMode = !m_cellHistoryMode;
            if (m_cellHistoryMode)
                emit cellHistoryStarted();
        }
        break;
    case Action::QuickLog:
        m_actions->toggleQuickLog();
        break;
    case Action::TableView:
        m_actions->openTableView();
        break;
    }
    return true;
}

void KeyController::keyUp(int)
{
    // While disconnected no shape changes, so arrows already set Off stay Off.
    if (m_session.linkConnected()) {
        for (Shape shape :
             {Shape::Left, Shape::Up, Shape::Right, Shape::Down, Shape::Prog, Shape::Rec})
            setShape(shape, ShapeState::Idle);
    }
    emit focusRequested();
}

void KeyController::showDisconnected()
{
    for (Shape shape : {Shape::Left, Shape::Up, Shape::Right, Shape::Down})
        setShape(shape, ShapeState::Off);
}

void KeyController::space()
{
    if (m_session.linkConnected()) {
        // The capture key is sent before the local capture is taken.
        m_session.send(Key::Capture);
        m_actions->takeCapture();
    } else {
        m_session.connectLink();
    }
}

void KeyController::showGauges()
{
    // Showing the gauges always hides the touch-functions panel.
    m_layout.show(MainLayout::Part::Gauges, true);
    m_layout.show(MainLayout::Part::TouchFunctions, false);
}

void KeyController::touchFunctions()
{
    // Swaps the gauges for the touch functions; if the gauges are not shown, it falls back to
    // showing them.
    if (m_layout.shown(MainLayout::Part::Gauges)) {
        m_layout.show(MainLayout::Part::Gauges, false);
        m_layout.show(MainLayout::Part::TouchFunctions, true);
    } else {
        showGauges();
    }
    emit focusRequested();
}

void KeyController::touchFunctionKey(Key key)
{
    m_session.send(key);
    showGauges();
}

void KeyController::toggleTouchDisplay()
{
    // While disconnected, this only asks for the focus back.
    if (m_session.linkConnected()) {
        if (m_layout.shown(MainLayout::Part::TouchKeys)) {
            m_layout.show(MainLayout::Part::TouchKeys, false);
            // Hiding the touch keys also brings the gauges back in place of the touch functions.
            showGauges();
        } else {
            m_layout.show(MainLayout::Part::TouchKeys, true);
        }
    }
    emit focusRequested();
}

void KeyController::toggleRawReadouts()
{
    m_layout.toggle(MainLayout::Part::RawReadouts);
}
