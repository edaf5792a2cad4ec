// The key map through real key events on the main window, the touch keys, and the help texts.
#include "app/MainControls.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartSound.h"
#include "common/ui/PanelBinder.h"
#include "common/WindowPlacement.h"
#include "console/HelpTexts.h"
#include "link/ui/PortSettingsDialog.h"
#include "support/TerminalFixture.h"

#include <QPushButton>
#include <QtTest>

namespace {

// The keys' local actions, counted instead of carried out.
struct CountedActions : KeyActions
{
    // Each counter rises by one per call of its action, so a test can tell how many times a key or
    // touch button reached the action, and a zero shows that it never did.
    int capturesCleared = 0;
    int captures = 0;
    int quickLogToggles = 0;
    int tableViews = 0;
    void clearCaptures() override { ++capturesCleared; }
    void clearTrail() override {}
    void takeCapture() override { ++captures; }
    void showChart() override {}
    void toggleQuickLog() override { ++quickLogToggles; }
    void openTableView() override { ++tableViews; }
};

// Combines the terminal fixture with the counted actions, so one object hands the terminal both
// its key actions and its key lock.
struct Window : TerminalFixture, CountedActions
{
    // Declared after the bases, so the fixture's terminal and sound already exist when the window
    // is built on them.
    MainWindow window{terminal, sound};
    // The lock stays the terminal's: a capture sweep sets it.
    bool keysLocked() const override { return terminal.keysLocked(); }

    Window()
    {
        // Set before the terminal starts, so every key handled from then on runs these counters
        // instead of the real captures, quick log and table view.
        terminal.keys().setActions(*this);
        terminal.start();
        // The window must be shown and active for key clicks on its window handle to arrive as
        // keyboard input.
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Connected, with time driven by the test: no status tick or watchdog (no screens come)
    // acts between a key and what the test checks of it, however slow the machine.
    void connect()
    {
        session().connectLink();
        session().statusTimer().stop();
        session().watchdogTimer().stop();
        // Clearing here drops whatever connecting put on the line, so written() holds only the
        // bytes of the keys pressed after connect().
        line.clearWritten();
    }
    // A click presses and releases the key, with any modifier keys pressed and released around it,
    // on the window's own handle, so the key map sees it as keyboard input.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
};

} // namespace

class KeyMapTest : public QObject
{
    Q_OBJECT
private slots:
    void keysSendTheirCodes_data();
    void keysSendTheirCodes();
    void shiftAndControl();
    void spaceCapsLockAndTableKeysNeedTheConnection();
    void cellHistoryNeedsATableFrame();
    void nothingDuringACaptureSweep();
    void keyUpRepaintsTheKeypad();
    void touchKeysAndPanels();
    void helpTextsFollowTheConnection();
    void quickKeysBoxText();
    void placementByScreenWidth_data();
    void placementByScreenWidth();
    void aFramedWindowLiesInsideTheArea_data();
    void aFramedWindowLiesInsideTheArea();
    void exitWhileConnectedSendsQBeforeClosing();
};

// Each row pairs a key with the exact bytes it must put on the line once connected, and the text
// the key-pressed label must then show; an empty byte array means the key sends nothing but still
// shows its code.
void KeyMapTest::keysSendTheirCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("keyPressed");
    const struct
    {
        const char *row;
        Qt::Key key;
        QByteArray sent;
        // Keys that share a key cap share this text: "=" and "+" both show 187, "," and "<" both
        // show 188, "." and ">" both show 190.
        const char *vk;
    } rows[] = {
        {"Backspace", Qt::Key_Backspace, "\t", "8"},
        {"Tab", Qt::Key_Tab, "\t", "9"},
        {"Esc", Qt::Key_Escape, "M", "27"},
        {"Home", Qt::Key_Home, "M", "36"},
        {"Page Up", Qt::Key_PageUp, ",", "33"},
        {"Page Down", Qt::Key_PageDown, ".", "34"},
        {"Left", Qt::Key_Left, "D", "37"},
        {"Up", Qt::Key_Up, "A", "38"},
        {"Right", Qt::Key_Right, "C", "39"},
        {"Down", Qt::Key_Down, "B", "40"},
        {"Insert", Qt::Key_Insert, "c", "45"},
        {"Delete", Qt::Key_Delete, "\x7F", "46"},
        {"5", Qt::Key_5, "5", "53"},
        {"6", Qt::Key_6, "5", "54"},
        {"A", Qt::Key_A, "a", "65"},
        {"C copies", Qt::Key_C, "+", "67"},
        {"D", Qt::Key_D, "d", "68"},
        {"E", Qt::Key_E, "e", "69"},
        {"F", Qt::Key_F, "f", "70"},
        {"I", Qt::Key_I, "i", "73"},
        {"L", Qt::Key_L, "t", "76"},
        {"M", Qt::Key_M, "p", "77"},
        {"O", Qt::Key_O, "o", "79"},
        {"P", Qt::Key_P, "p", "80"},
        {"S", Qt::Key_S, "s", "83"},
        {"W", Qt::Key_W, "w", "87"},
        {"X", Qt::Key_X, "x", "88"},
        {"F11", Qt::Key_F11, "R", "122"},
        {"F12", Qt::Key_F12, "~", "123"},
        {"=", Qt::Key_Equal, "=", "187"},
        {"+", Qt::Key_Plus, "=", "187"},
        {",", Qt::Key_Comma, "-", "188"},
        {"<", Qt::Key_Less, "-", "188"},
        {"-", Qt::Key_Minus, "-", "189"},
        {".", Qt::Key_Period, "=", "190"},
        {">", Qt::Key_Greater, "=", "190"},
        {"/", Qt::Key_Slash, "/", "191"},
        {"B does nothing", Qt::Key_B, "", "66"},
        {"Z does nothing", Qt::Key_Z, "", "90"},
    };
    // Row names come from the first field, so a failure names the key, such as "C copies".
    for (const auto &r : rows)
        QTest::newRow(r.row) << int(r.key) << r.sent << QString::fromLatin1(r.vk);
}

void KeyMapTest::keysSendTheirCodes()
{
    QFETCH(int, key);
    QFETCH(QByteArray, sent);
    QFETCH(QString, keyPressed);
    // A fresh window for each row, so no mode or capture left by one key affects the next.
    Window w;
    w.connect();
    w.press(Qt::Key(key));
    // The bytes must match exactly: Backspace and Tab both give "\t", 6 gives "5", "." gives "=",
    // and B gives nothing.
    QCOMPARE(w.line.written(), sent);
    QCOMPARE(w.panel().text(MainControls::keyPressed), keyPressed);
}

void KeyMapTest::shiftAndControl()
{
    Window w;
    w.connect();
    // Shift+P: the Shift key clears the captures, then P sends "p". (The key click presses
    // and releases the modifier key itself.)
    w.press(Qt::Key_P, Qt::ShiftModifier);
    QCOMPARE(w.capturesCleared, 1);
    QCOMPARE(w.line.written(), QByteArray("p"));

    // Ctrl+P: the Ctrl key clears the captures, the shortcut opens the port settings and no
    // "p" goes out (the dialog only opens while disconnected).
    w.session().disconnectLink();
    w.window.binder().flush(); // the window shows the entry enabled from its next frame
    w.line.clearWritten();
    w.press(Qt::Key_P, Qt::ControlModifier);
    // Ctrl clears the captures just as Shift did, which takes the count from 1 to 2.
    QCOMPARE(w.capturesCleared, 2);
    QCOMPARE(w.line.written(), QByteArray());
    // Polled until QTRY's timeout, since the dialog need not exist yet when the key click returns.
    QTRY_VERIFY(w.window.findChild<PortSettingsDialog *>());
}

// Before the connection, Caps Lock and T do nothing; after it, the same keys act and Space
// captures instead of connecting.
void KeyMapTest::spaceCapsLockAndTableKeysNeedTheConnection()
{
    Window w;
    w.press(Qt::Key_CapsLock);
    QVERIFY(!w.panel().isVisible(MainControls::touchKeysFrame));
    w.press(Qt::Key_T);
    QCOMPARE(w.tableViews, 0);
    w.press(Qt::Key_Space); // not connected: connects
    QVERIFY(w.session().linkConnected());
    // Connecting by Space puts "*" on the line; it is cleared so the next check sees only the
    // capture's byte.
    QCOMPARE(w.line.written(), QByteArray("*"));
    w.line.clearWritten();

    w.press(Qt::Key_Space);
    QCOMPARE(w.line.written(), QByteArray(" "));
    // One Space both sends " " to the ECU and takes one local capture.
    QCOMPARE(w.captures, 1);
    w.press(Qt::Key_CapsLock);
    QVERIFY(w.panel().isVisible(MainControls::touchKeysFrame));
    // Caps Lock toggles, so a second press hides the touch keys again.
    w.press(Qt::Key_CapsLock);
    QVERIFY(!w.panel().isVisible(MainControls::touchKeysFrame));
    w.press(Qt::Key_T);
    QCOMPARE(w.tableViews, 1);
    // R puts no check on the line here; it only toggles the quick log, once.
    w.press(Qt::Key_R);
    QCOMPARE(w.quickLogToggles, 1);
    QCOMPARE(w.panel().back(MainControls::keypadRec), Colors::grey); // painted red, then the key-up
}

// H enters cell-history mode only while the table part of the layout is shown.
void KeyMapTest::cellHistoryNeedsATableFrame()
{
    Window w;
    w.connect();
    w.press(Qt::Key_H);
    QVERIFY(!w.terminal.keys().cellHistoryMode());
    w.terminal.layout().show(MainLayout::Part::Table, true);
    w.press(Qt::Key_H);
    QVERIFY(w.terminal.keys().cellHistoryMode());
    QCOMPARE(w.panel().text(MainControls::captureHeading),
             QStringLiteral("Cell History (Shift to Clear)"));
    // Overwriting the heading shows that leaving the mode with H does not rewrite it.
    w.panel().setText(MainControls::captureHeading, "kept");
    w.press(Qt::Key_H);
    QVERIFY(!w.terminal.keys().cellHistoryMode());
    QCOMPARE(w.panel().text(MainControls::captureHeading), QStringLiteral("kept"));
    // H turns the mode back on, then a Shift click alone clears it.
    w.press(Qt::Key_H);
    QTest::keyClick(w.window.windowHandle(), Qt::Key_Shift);
    QVERIFY(!w.terminal.keys().cellHistoryMode());
}

void KeyMapTest::nothingDuringACaptureSweep()
{
    Window w;
    w.connect();
    w.panel().setText(MainControls::keyPressed, "before");
    // Marks a capture sweep as running, which locks the keys through keysLocked(); every key
    // below, Shift included, must then be ignored.
    w.terminal.screenCapture().setSweepBusy(true);
    for (Qt::Key key : {Qt::Key_P, Qt::Key_Space, Qt::Key_Escape, Qt::Key_Shift})
        w.press(key);
    QCOMPARE(w.line.written(), QByteArray());
    // The label still reads "before", so not even the key's code is shown while the keys are
    // locked.
    QCOMPARE(w.panel().text(MainControls::keyPressed), QStringLiteral("before"));
    QCOMPARE(w.capturesCleared, 0);
}

void KeyMapTest::keyUpRepaintsTheKeypad()
{
    Window w;
    w.connect();
    // Press and release are sent separately so the colour can be checked between them.
    QTest::keyPress(w.window.windowHandle(), Qt::Key_Left);
    QCOMPARE(w.panel().back(MainControls::keypadLeft), Colors::red);
    QTest::keyRelease(w.window.windowHandle(), Qt::Key_Left);
    QCOMPARE(w.panel().back(MainControls::keypadLeft), Colors::blue);
    QTest::keyPress(w.window.windowHandle(), Qt::Key_M);
    // While M is held, the Prog key reads grey; its key-up paints it red.
    QCOMPARE(w.panel().back(MainControls::keypadProg), Colors::grey);
    QTest::keyRelease(w.window.windowHandle(), Qt::Key_M);
    QCOMPARE(w.panel().back(MainControls::keypadProg), Colors::red);

    // Disconnected, the key-up leaves the colours; the disconnected layout greys the arrows.
    w.session().disconnectLink();
    QTest::keyPress(w.window.windowHandle(), Qt::Key_Up);
    QTest::keyRelease(w.window.windowHandle(), Qt::Key_Up);
    // Disconnected, the key-up does not repaint, so Up stays as its press left it.
    QCOMPARE(w.panel().back(MainControls::keypadUp), Colors::red);
    // connect() stopped the status timer, so the tick is called by hand; it applies the
    // disconnected layout, which turns the arrow dark grey.
    w.session().statusTick();
    QCOMPARE(w.panel().back(MainControls::keypadUp), Colors::darkGrey);
}

void KeyMapTest::touchKeysAndPanels()
{
    Window w;
    const auto click = [&](const char *name) {
        auto *button = w.window.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        button->click();
    };
    click(MainControls::touchSpace); // not connected: connects
    QVERIFY(w.session().linkConnected());
    w.line.clearWritten();
    for (const char *name :
         {MainControls::touchUp, MainControls::touchDown, MainControls::touchLeft,
          MainControls::touchRight, MainControls::touchProg, MainControls::touchSpace})
        click(name);
    // Up, Down, Left and Right give A, B, D and C in the order clicked, then Prog gives p and
    // Space a blank, as the matching keyboard keys do.
    QCOMPARE(w.line.written(), QByteArray("ABDCp "));
    click(MainControls::touchRecord);
    QCOMPARE(w.quickLogToggles, 1);
    click(MainControls::touchTable);
    QCOMPARE(w.tableViews, 1);

    QVERIFY(w.panel().isVisible(MainControls::gaugesFrame));
    // The functions button swaps the gauges frame for the touch functions frame.
    click(MainControls::touchFunctionsButton);
    QVERIFY(!w.panel().isVisible(MainControls::gaugesFrame));
    QVERIFY(w.panel().isVisible(MainControls::touchFunctionsFrame));
    w.line.clearWritten();
    click(MainControls::touchCapture); // captioned "Space", sends "i"
    QCOMPARE(w.line.written(), QByteArray("i"));
    // Sending the capture also swaps the frames back.
    QVERIFY(w.panel().isVisible(MainControls::gaugesFrame));
    QVERIFY(!w.panel().isVisible(MainControls::touchFunctionsFrame));
    click(MainControls::touchFunctionsButton);
    click(MainControls::touchDataScreens);
    // The line was not cleared after "i", so the data-screens button's "d" follows it.
    QCOMPARE(w.line.written(), QByteArray("id"));
    QVERIFY(w.panel().isVisible(MainControls::gaugesFrame));

    // The injector dial shows and hides the touch keys while connected.
    w.terminal.keys().toggleTouchDisplay();
    QVERIFY(w.panel().isVisible(MainControls::touchKeysFrame));
    w.terminal.keys().toggleTouchDisplay();
    QVERIFY(!w.panel().isVisible(MainControls::touchKeysFrame));
    QVERIFY(w.panel().isVisible(MainControls::gaugesFrame));

    // The Programmer label shows and hides the raw readouts together.
    const bool shown = w.panel().isVisible(MainControls::rawScreen);
    QTest::mouseClick(w.window.findChild<QWidget *>(MainControls::programmerLabel), Qt::LeftButton);
    QCOMPARE(w.panel().isVisible(MainControls::rawScreen), !shown);
    QCOMPARE(w.panel().isVisible(MainControls::rawRef), !shown);
}

// The help labels follow the link state: disconnected, help1 lists the function keys, help3
// reports no connection and help2 is hidden.
void KeyMapTest::helpTextsFollowTheConnection()
{
    Window w;
    QCOMPARE(w.panel().text(MainControls::help1),
             QStringLiteral("- Function keys -\r\n"
                            "  (F1) or (Space Bar) - Connect to Quorvanta E.C.U. \r\n"
                            "  (Ctrl + P)  - Setup Comm Port properties \r\n"
                            "  (Ctrl + Q)  - Disconnect Quorvanta E.C.U. \r\n"
                            "\r\n"
                            "  (Ctrl + F4)  - EXIT Program"));
    QCOMPARE(w.panel().text(MainControls::help3), QStringLiteral("- No CONNECTION to E.C.U. -"));
    QVERIFY(!w.panel().isVisible(MainControls::help2));
    w.session().connectLink();
    QCOMPARE(w.panel().text(MainControls::help1),
             QStringLiteral("- Programmer Navigation Keys -\r\n"
                            "   ARROW KEYS   - Scroll between FUNCTION & REFs points \r\n"
                            "   (P) OR (M)   - Switches between VIEW & PROG modes\r\n"
                            "   (PgUP) & (PgDn)  - Scroll between pages while in PROG mode\r\n"
                            "   (R) - REC Data To LOGGER on/off   (Caps Lock) - Display Keyboard"));
    QCOMPARE(w.panel().text(MainControls::help2),
             QStringLiteral("- Short Cut PROG Keys -\r\n"
                            "   (SPACE)- Capture current REF point (Del)- Clear current cell\r\n"
                            "   (+) or (>) - Fast PROG Increment  (-) or (<) -  Fast Decrement\r\n"
                            "   (INS)- Insert current Data point for Copying \r\n"
                            "   (C)- COPY Data to Current REFs point (Home)- Main Screen\r\n"));
    QVERIFY(w.panel().isVisible(MainControls::help2));
    // Connected, help3 shows the port settings and the port status.
    QCOMPARE(w.panel().text(MainControls::help3),
             QStringLiteral("Port Settings: 19200,n,8,1\r\nPort Status: Com 1"));
}

void KeyMapTest::quickKeysBoxText()
{
    Window w;
    // The fixture's scripted operator records the message box instead of showing it, so its text
    // can be read back.
    w.window.action(MainControls::quickKeysEntry)->trigger();
    QCOMPARE(w.op.messages().size(), 1);
    const ScriptedOperator::Message box = w.op.messages().first();
    QCOMPARE(box.icon, Operator::Icon::None);
    const QStringList lines = box.text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 23);
    QCOMPARE(lines[0], QStringLiteral("- Programmer Navigation Keys -"));
    QCOMPARE(lines[4],
             QStringLiteral(
                 "\t  (R) - REC Data to LOGGER(ON/OFF)    (Caps Lock) - Display AFR(ON/OFF)"));
    QCOMPARE(lines[5], QString());
    QCOMPARE(lines[9], QStringLiteral("\t  (INS)- Insert Current Data point for Copying "));
    QCOMPARE(lines[13],
             QStringLiteral("\t  (E)- ECU setup page   (L)- Load Fuel   (G) Show 3D Graph"));
    QCOMPARE(lines[18], QStringLiteral("  (F1) or (Space Bar) - Connect to Quorvanta E.C.U. "));
    QCOMPARE(lines[22], QStringLiteral("  (Ctrl + F4)  - EXIT Program"));
    // Key preview must be on once the box has returned.
    QVERIFY(w.window.keyPreview()); // back on once the box is closed
}

// Widths pick one of three placements: up to 1266 maximised, from 1280 to 1673 centred at the top,
// and from 1674 centred; the rows sit on both sides of each change.
void KeyMapTest::placementByScreenWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("kind");
    QTest::newRow("1024") << 1024 << int(WindowPlacement::Kind::Maximised);
    QTest::newRow("1266") << 1266 << int(WindowPlacement::Kind::Maximised);
    QTest::newRow("1280") << 1280 << int(WindowPlacement::Kind::CentredAtTop);
    QTest::newRow("1673") << 1673 << int(WindowPlacement::Kind::CentredAtTop);
    QTest::newRow("1674") << 1674 << int(WindowPlacement::Kind::Centred);
    QTest::newRow("1920") << 1920 << int(WindowPlacement::Kind::Centred);
}

void KeyMapTest::placementByScreenWidth()
{
    QFETCH(int, width);
    QFETCH(int, kind);
    QCOMPARE(int(WindowPlacement::kindFor(width)), kind);
    const QRect screen(0, 0, width, 1000);
    const QRect placed =
        WindowPlacement::geometryFor(WindowPlacement::Kind(kind), screen, {1000, 800});
    // A tolerance of one pixel, since halving an odd difference in integers can leave the centres
    // half a pixel apart.
    QVERIFY(qAbs(placed.center().x() - screen.center().x()) <= 1);
    // Centred on a screen 1000 high, a window 800 high has (1000 - 800) / 2 = 100 above it; the
    // other two kinds place it at the top.
    QCOMPARE(placed.top(), kind == int(WindowPlacement::Kind::Centred) ? 100 : 0);
}

void KeyMapTest::aFramedWindowLiesInsideTheArea_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("placed");
    // With the 5, 29, 5, 5 frame, a window too big both ways shrinks to the area less the frame:
    // 1024 - 10 = 1014 wide and 688 - 34 = 654 high.
    const QRect small(0, 0, 1024, 688);
    // The map workshop and the log viewer ask for more than a small screen has.
    QTest::newRow("1180 x 720 on 1024 x 688") << small << QSize(1180, 720) << QSize(1014, 654);
    // Only the height is cut here: 1000 + 10 = 1010 fits in 1024, while 720 + 34 = 754 does not
    // fit in 688.
    QTest::newRow("1000 x 720 on 1024 x 688") << small << QSize(1000, 720) << QSize(1000, 654);
    // This area starts at y 32 and is 736 high, so the height becomes 736 - 34 = 702; 1100 + 10
    // fits in 1366.
    QTest::newRow("a panel at the top")
        << QRect(0, 32, 1366, 736) << QSize(1100, 720) << QSize(1100, 702);
    // When the window plus its frame already fits, the size is left as asked.
    QTest::newRow("it fits") << QRect(0, 0, 1920, 1040) << QSize(1180, 720) << QSize(1180, 720);
}

void KeyMapTest::aFramedWindowLiesInsideTheArea()
{
    QFETCH(QRect, area);
    QFETCH(QSize, window);
    const QMargins frame(5, 29, 5, 5); // a title bar and thin borders
    // Both centred kinds must give the same size and keep the window inside the area.
    for (const auto kind : {WindowPlacement::Kind::Centred, WindowPlacement::Kind::CentredAtTop}) {
        const QRect placed = WindowPlacement::placeInside(kind, area, window, frame,
                                                          WindowPlacement::programmerWindow);
        QTEST(placed.size(), "placed");
        // The client rectangle grown by the frame must lie wholly in the area; on failure, its
        // geometry is printed.
        QVERIFY2(area.contains(placed.marginsAdded(frame)),
                 qPrintable(QDebug::toString(placed.marginsAdded(frame))));
    }
}

void KeyMapTest::exitWhileConnectedSendsQBeforeClosing()
{
    Window w;
    w.connect();
    // Closing while connected runs the exit path, which both signs off from the ECU and closes the
    // port.
    w.window.close();
    const QStringList history = w.line.history();
    // Only the last two events of the line's history are checked: the write of 113, the "q" of the
    // test's name, must come just before the close.
    QCOMPARE(history.mid(history.size() - 2), QStringList({"write 113", "close"}));
    QVERIFY(!w.session().linkConnected());
    // The start sound was played exactly once, and no other sound was.
    QCOMPARE(w.sound.played, QStringList({startSoundPath()}));
}

// Supplies main and the application object that the widgets of these tests need.
QTEST_MAIN(KeyMapTest)
#include "tst_keymap.moc"
