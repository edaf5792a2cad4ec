// The session over the real serial line, with the virtual ECU at the other end.
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/UserSettings.h"
#include "common/Wait.h"
#include "link/QtSerialLine.h"
#include "support/PtyPair.h"
#include "support/Screens.h"
#include "support/SimProcess.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// About three seconds of wait rounds.
constexpr int threeSeconds = 100000;

// Declaration order matters here: members are built top to bottom, so the line, operator and clock
// all exist before the Terminal is built over them.
struct LiveTerminal
{
    QtSerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    Terminal terminal{line, op, clock};
    // Forwards to the terminal's own session, so the tests reach it without going through the
    // terminal each time.
    LinkSession &session() { return terminal.session(); }
};

// An operator whose boxes stay open a while, as a person reads them (the stream goes on
// meanwhile); it counts how many were open at once.
struct ReadingOperator : ScriptedOperator
{
    // Counts boxes currently inside message(). Because qWait runs the event loop, a box raised
    // while another is still open re-enters message() and pushes this to 2, which mostOpen then
    // records.
    int open = 0;
    int mostOpen = 0;
    void message(const QString &text, Icon icon, const QString &title = {}) override
    {
        ScriptedOperator::message(text, icon, title);
        mostOpen = std::max(mostOpen, ++open);
        // Runs events for 40 ms, so bytes keep arriving and being handled while this box counts as
        // open.
        QTest::qWait(40);
        --open;
    }
};

// Reports only whether the condition came true within the given rounds. The default of
// threeSeconds gives roughly three seconds.
bool waitFor(const std::function<bool()> &condition, int rounds = threeSeconds)
{
    return waitUntil(condition, rounds).met;
}

} // namespace

class LinkIntegrationTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void connectStreamsScreensAndDisconnectSendsQ();
    void silenceEndsTheSession();
    void savingKeepsTheSession();
    void incompatibleEcuEndsTheSessionWithItsMessage();
    void unpluggedLineEndsTheSessionOnceAndConnectsAgain();
    void lineNoiseShowsOneBoxAtATime();

private:
    QTemporaryDir m_dir;
};

void LinkIntegrationTest::initTestCase()
{
    // Points user-scope native settings at the temporary directory and empties them, so settings
    // already on the machine cannot change what these tests see.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    openUserSettings()->clear();
}

void LinkIntegrationTest::connectStreamsScreensAndDisconnectSendsQ()
{
    const QString record = m_dir.filePath("received.txt");
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000", "--record", record}));
    // The terminal's Com 1 is taken from this variable, so the session opens the simulator's
    // device.
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    LiveTerminal t;
    t.terminal.start();
    t.session().connectLink();
    QVERIFY(t.session().linkConnected());
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady(); }));
    QCOMPARE(t.session().receiver().lastScreen().left(1), QStringLiteral("A"));
    QVERIFY(t.session().receiver().lastScreen().size() > 78);
    QVERIFY(t.terminal.panel().isEnabled("Save_Maps"));

    t.session().send(Key::LoadMaps);
    // Position 4 of the screen is read as mid(3,1), because the start byte is not kept in
    // lastScreen.
    QVERIFY(waitFor([&] { return t.session().receiver().lastScreen().mid(3, 1) == u"T"; }));
    QVERIFY(waitFor([&] { return t.session().receiver().refText().size() == 81; }));

    t.session().disconnectLink();
    QVERIFY(!t.line.isOpen());
    QVERIFY(waitFor([&] { return SimProcess::recordedBytes(record).value(2) == 'q'; }));
    // Exactly three bytes reached the simulator: the star sent on connect, the single byte of
    // LoadMaps, and q sent on disconnect.
    QCOMPARE(SimProcess::recordedBytes(record), QList<int>({'*', 't', 'q'}));
    QVERIFY(t.op.messages().isEmpty());
}

void LinkIntegrationTest::silenceEndsTheSession()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000"}));
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    LiveTerminal t;
    t.terminal.start();
    t.session().connectLink();
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady(); }));
    // The simulator is told to pause. The session must end on the watchdog alone, without any box,
    // and show NO CONNECTION.
    sim.command("pause 4");
    QVERIFY(waitFor([&] { return !t.session().linkConnected(); }));
    QVERIFY(!t.line.isOpen());
    QCOMPARE(t.terminal.panel().text("LCD_1"), QStringLiteral("NO CONNECTION"));
    QVERIFY(t.op.messages().isEmpty());
}

void LinkIntegrationTest::savingKeepsTheSession()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000", "--fault", "saving=3"}));
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    LiveTerminal t;
    t.terminal.start();
    t.session().connectLink();
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady(); }));
    t.session().send(Key::LoadMaps);
    t.session().send(Key::ProgView);
    t.session().send(Key::Increment);
    QVERIFY(waitFor([&] { return t.session().receiver().busyWord() == u" Saving"; }));
    // The ECU says nothing for three seconds: the session stays and says why.
    QVERIFY(waitFor([&] { return t.terminal.panel().text("LCD_1") == u"Saving Program.."; }));
    // For about two seconds (two thirds of threeSeconds), the link must not drop while the ECU
    // reports it is saving.
    QVERIFY(!waitFor([&] { return !t.session().linkConnected(); }, 2 * threeSeconds / 3));
    QVERIFY(waitFor([&] { return t.session().receiver().busyWord() != u" Saving"; }));
    QVERIFY(t.session().linkConnected());
}

void LinkIntegrationTest::incompatibleEcuEndsTheSessionWithItsMessage()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000", "--fault", "bad-type"}));
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    LiveTerminal t;
    t.terminal.start();
    t.session().connectLink();
    // Waits for the first box rather than a screen, because an incompatible type closes the line
    // as soon as its screen arrives.
    QVERIFY(waitFor([&] { return !t.op.messages().isEmpty(); }));
    QVERIFY(!t.session().linkConnected());
    QVERIFY(!t.line.isOpen());
    QCOMPARE(t.op.messages().first().text,
             QStringLiteral("Software NOT compatible with current Quorvanta ECU TYPE."));
    QVERIFY(!t.session().receiver().screenReady());
}

void LinkIntegrationTest::unpluggedLineEndsTheSessionOnceAndConnectsAgain()
{
    const QString linkPath = m_dir.filePath("ecu-link");
    SimProcess sim;
    // The terminal opens the link path rather than the simulator's device name. This is what lets
    // the simulator hang up and later offer a new device under the same name.
    QVERIFY(sim.start({"--baud", "500000", "--link", linkPath, "--fault", "hangup-after=4"}));
    qputenv("QUORVANTA_COM1", linkPath.toLocal8Bit());
    LiveTerminal t;
    t.terminal.start();
    t.session().connectLink();
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady(); }));
    t.session().send(Key::Right);
    t.session().send(Key::Right);
    t.session().send(Key::Right); // the fourth byte: the cable is pulled
    QVERIFY(waitFor([&] { return !t.session().linkConnected(); }));
    // A never-true condition for 10000 rounds, about 0.3 s, gives any duplicate box time to appear
    // before the count is checked.
    waitUntil([] { return false; }, 10000);
    QCOMPARE(t.op.messages().size(), 1);
    QVERIFY(!t.op.messages().first().text.isEmpty());
    QVERIFY(!t.line.isOpen());

    // The same path now leads to a fresh device, and a plain connectLink must open it and get
    // screens again.
    QVERIFY(sim.waitForNewDevice());
    t.session().connectLink();
    QVERIFY(t.session().linkConnected());
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady(); }));
}

void LinkIntegrationTest::lineNoiseShowsOneBoxAtATime()
{
    // The ECU's end is played by the test: a seeded mix of good screens, damaged screens,
    // screens of an incompatible ECU and random bytes.
    PtyPair pty;
    // The test writes the ECU side itself through the pseudo-terminal, whose slave end the
    // terminal opens as Com 1.
    QVERIFY(pty.isValid());
    qputenv("QUORVANTA_COM1", pty.slavePath().toLocal8Bit());
    QtSerialLine line;
    ReadingOperator op;
    SystemClock clock;
    Terminal terminal(line, op, clock);
    terminal.start();
    // A fixed seed makes each run replay the same mix of pieces.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 6; ++round) {
        terminal.session().connectLink();
        QVERIFY(terminal.session().linkConnected());
        // Reads away what the terminal wrote, such as the star sent on connect, before the noise
        // goes out.
        pty.readAvailable();
        QByteArray noise;
        for (int piece = 0; piece < 60; ++piece) {
            QByteArray screen = movingScreen(int(random.bounded(64)));
            // Five cases: 0 damages four bytes, 1 replaces the screen with 1 to 199 random bytes,
            // and 2 changes the type letter one time in four. Cases 3 and 4 leave the screen
            // intact.
            switch (random.bounded(5)) {
            case 0: // damaged: bytes changed anywhere
                for (int i = 0; i < 4; ++i)
                    screen[int(random.bounded(int(screen.size())))] = char(random.bounded(256));
                break;
            case 1: // random bytes
                screen = QByteArray(int(random.bounded(1, 200)), '\0');
                for (char &c : screen)
                    c = char(random.bounded(256));
                break;
            case 2:
                if (random.bounded(4) == 0)
                    screen[1] = 'Z'; // an ECU type this terminal does not know
                break;
            default:
                break;
            }
            noise += screen;
        }
        pty.write(noise);
        // Gives the terminal 300 ms to work through the 60 pieces. Any second box raised in that
        // time would have made mostOpen 2.
        QTest::qWait(300);
        QVERIFY(op.mostOpen <= 1);
        // A good screen afterwards is shown, on a session that is still (or again) up (what
        // was still on the line may end a new session too: connect until one stays).
        for (int attempt = 0; attempt < 5 && !terminal.session().linkConnected(); ++attempt) {
            terminal.session().connectLink();
            QTest::qWait(200);
        }
        QVERIFY(terminal.session().linkConnected());
        // Two copies are written. The check below needs only one of them to display.
        pty.write(movingScreen(7) + movingScreen(7));
        QVERIFY(waitFor([&] {
            // LCD_1 must show the 16 characters starting at byte 5 of screen 7.
            return terminal.panel().text(QStringLiteral("LCD_1")) ==
                   QString::fromLatin1(movingScreen(7).mid(5, 16));
        }));
    }
    // Over all six rounds, at least one box must have been shown, and never two at once.
    QVERIFY(op.mostOpen <= 1);
    QVERIFY(!op.messages().isEmpty());
    // Removed so later tests do not inherit this pseudo-terminal as Com 1.
    qunsetenv("QUORVANTA_COM1");
}

QTEST_GUILESS_MAIN(LinkIntegrationTest)
#include "tst_linkintegration.moc"
