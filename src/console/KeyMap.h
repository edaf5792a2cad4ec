#pragma once

#include <functional>
#include <QChar>

class ControlPanel;
class LinkSession;

// The main window's keyboard as a table: every key, by its virtual-key code, either sends one
// ECU key code or starts a local action, under an optional condition, and may paint a shape of
// the keypad graphic. KeyController runs the table against the session.
namespace KeyMap {

enum class Action {
    Send,            // send `code`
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
    char16_t code = 0;
    bool needsConnection = false;
    Shape paint = Shape::None;
};

// The entry of a virtual-key code, or nullptr for keys that do nothing more.
const Entry *find(int virtualKey);

// The virtual-key code of a Qt key (modifiers do not matter: Shift+5 is the 5 key), or 0.
int virtualKeyOf(int qtKey);

} // namespace KeyMap

// Runs the key map: key-down and key-up of the main window, its touch keys and panel toggles.
// Local actions of features that live elsewhere are hooks, left empty until connected.
class KeyController
{
public:
    KeyController(LinkSession &session, ControlPanel &panel);

    // A key went down; true when the key map acted on it.
    bool keyDown(int virtualKey);
    void keyUp(int virtualKey);

    // The Space key: send " " and capture when connected, else connect.
    void space();
    // The touch keys' "Touch Func": gauges panel or touch-functions panel.
    void touchFunctions();
    // The "'D'" and "Space" buttons of the touch-functions panel.
    void touchFunctionKey(char16_t code);
    // A click on the injector dial, or the hidden "Touch Keys" button.
    void toggleTouchDisplay();
    // A click on the Programmer label: the raw screen readouts.
    void toggleRawReadouts();

    bool cellHistoryMode() const { return m_cellHistoryMode; }
    void setCellHistoryMode(bool on) { m_cellHistoryMode = on; }

    std::function<void()> clearCaptures;
    std::function<void()> clearTrail;
    std::function<void()> takeCapture;
    std::function<void()> showChart;
    std::function<void()> toggleQuickLog;
    std::function<void()> openTableView;

private:
    void run(const std::function<void()> &hook)
    {
        if (hook)
            hook();
    }
    void paint(KeyMap::Shape shape);
    void showGauges();

    LinkSession &m_session;
    ControlPanel &m_panel;
    bool m_cellHistoryMode = false;
};
