#pragma once

#include "link/KeyCodes.h"

class ControlPanel;
class LinkSession;

// The main window's keyboard as a table: every key, by its virtual-key code, either sends one
// ECU key code or starts a local action, under an optional condition, and may paint a shape of
// the keypad graphic. KeyController runs the table against the session.
namespace KeyMap {

enum class Action {
    Send,            // send `key`
    ClearCaptures,   // Shift, Ctrl: captures cleared, cell trail off and cleared
    ToggleTouchKeys, // Caps Lock: the touch-keys panel
    Space,           // connected: send " " and capture; else connect
    Chart,           // G: the map chart on the main window
    CellHistory,     // H: the table view's trail on or off
    QuickLog,        // R: the quick data log on or off
    TableView,       // T: the table view
};

enum class Shape { None, Left, Up, Right, Down, Prog, Rec };

struct Entry
{
    int virtualKey;
    Action action;
    Key key = {};
    bool needsConnection = false;
    Shape paint = Shape::None;
};

// The entry of a virtual-key code, or nullptr for keys that do nothing more.
const Entry *find(int virtualKey);

// The virtual-key code of a Qt key (modifiers do not matter: Shift+5 is the 5 key), or 0.
int virtualKeyOf(int qtKey);

} // namespace KeyMap

// What the keys start in other features: the terminal carries these out.
class KeyActions
{
public:
    virtual ~KeyActions() = default;
    virtual void clearCaptures() = 0;
    virtual void clearTrail() = 0;
    virtual void takeCapture() = 0;
    virtual void showChart() = 0;
    virtual void toggleQuickLog() = 0;
    virtual void openTableView() = 0;
    // A capture sweep drives the programmer: the keyboard does nothing meanwhile.
    virtual bool keysLocked() const = 0;
};

// Runs the key map: key-down and key-up of the main window, its touch keys and panel toggles.
class KeyController
{
public:
    KeyController(LinkSession &session, ControlPanel &panel, KeyActions &actions);

    // A key went down; true when the key map acted on it.
    bool keyDown(int virtualKey);
    void keyUp(int virtualKey);

    // The Space key: send " " and capture when connected, else connect.
    void space();
    // The touch keys' "Touch Func": gauges panel or touch-functions panel.
    void touchFunctions();
    // The "'D'" and "Space" buttons of the touch-functions panel.
    void touchFunctionKey(Key key);
    // A click on the injector dial, or the hidden "Touch Keys" button.
    void toggleTouchDisplay();
    // A click on the Programmer label: the raw screen readouts.
    void toggleRawReadouts();

    // Who carries out the keys' local actions (the terminal; a test's counter).
    KeyActions &actions() { return *m_actions; }
    void setActions(KeyActions &actions) { m_actions = &actions; }

    bool cellHistoryMode() const { return m_cellHistoryMode; }
    void setCellHistoryMode(bool on) { m_cellHistoryMode = on; }

private:
    void paint(KeyMap::Shape shape);
    void showGauges();

    LinkSession &m_session;
    ControlPanel &m_panel;
    KeyActions *m_actions;
    bool m_cellHistoryMode = false;
};
