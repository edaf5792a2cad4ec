#pragma once

#include "link/KeyCodes.h"

#include <QObject>

#include <array>

class LinkSession;
class MainLayout;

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
// The keypad graphic's state (each shape pressed, idle or off) and the panels shown are typed
// state; a view paints them.
class KeyController : public QObject
{
    Q_OBJECT
public:
    // A shape of the keypad graphic: pressed from its key-down to the next key-up while
    // connected, idle after it, off (the arrows) in the disconnected layout.
    enum class ShapeState { None, Pressed, Idle, Off };
    Q_ENUM(ShapeState)
    static constexpr int shapeCount = int(KeyMap::Shape::Rec) + 1;

    KeyController(LinkSession &session, MainLayout &layout, KeyActions &actions,
                  QObject *parent = nullptr);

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
    // The disconnected layout: the arrows go dark.
    void showDisconnected();

    // Who carries out the keys' local actions (the terminal; a test's counter).
    KeyActions &actions() { return *m_actions; }
    void setActions(KeyActions &actions) { m_actions = &actions; }

    bool cellHistoryMode() const { return m_cellHistoryMode; }
    void setCellHistoryMode(bool on) { m_cellHistoryMode = on; }
    ShapeState shape(KeyMap::Shape shape) const { return m_shapes[size_t(shape)]; }

signals:
    // The virtual-key code of a handled key (the readout that keeps the keyboard's focus).
    void keyShown(int virtualKey);
    void shapeChanged(KeyMap::Shape shape, KeyController::ShapeState state);
    // The trail was switched on: the capture heading announces it.
    void cellHistoryStarted();
    // The keyboard goes back to the main screen's key readout.
    void focusRequested();

private:
    void setShape(KeyMap::Shape shape, ShapeState state);
    void showGauges();

    LinkSession &m_session;
    MainLayout &m_layout;
    KeyActions *m_actions;
    bool m_cellHistoryMode = false;
    std::array<ShapeState, shapeCount> m_shapes{};
};
