// The screen receiver and the session with the ECU, on an in-memory line.
#include "common/Wait.h"
#include "link/EcuRules.h"
#include "support/TerminalFixture.h"

#include <QtTest>

namespace {

// A display chain that can be told to fail, and reports position 76 as the config byte.
struct TestConsumer : ScreenConsumer
{
    // Must be set before any screen arrives, because configByte reads the receiver's last screen.
    ScreenReceiver *receiver = nullptr;
    int screens = 0;
    bool fail = false;
    // Counts each call and reports failure whenever fail is set.
    bool displayScreen() override
    {
        ++screens;
        return !fail;
    }
    int configByte() const override
    {
        const QString screen = receiver->lastScreen();
        // Returns the character at index 75, which is position 76 counting from 1. A screen
        // shorter than 76 characters gives 0.
        return screen.size() >= 76 ? screen.at(75).unicode() : 0;
    }
};

// Runs events with a never-true condition for 50 rounds. This lets boxes, which show only after
// the handler has returned, appear before they are counted.
void pumpEvents()
{
    waitUntil([] { return false; }, 50);
}

} // namespace

class LinkSessionTest : public QObject
{
    Q_OBJECT
private slots:
    void receiverStreams_data();
    void receiverStreams();
    void refTextIsNotCountedInPositions();

    void connectOpensSendsStarAndShowsTheConnectedLayout();
    void connectWhileOpenReopens();
    void unavailablePortSaysSoAndStaysDisconnected();
    void disconnectAndTheConnectButton();
    void keysGoOutOnlyOnAnOpenPort();
    void ecuLogRefTextAnswersStarOncePerText();
    void ecuTypes_data();
    void ecuTypes();
    void configByteEnablesTheEcuLogMenu();
    void transferModeIgnoresTheLineAndTheWatchdog();
    void watchdogDisconnectsUnlessTheEcuIsBusy_data();
    void watchdogDisconnectsUnlessTheEcuIsBusy();
    void statusTickArmsTheWatchdogAndShowsBusyWords();
    void displayFailuresShowOneBoxAtATime();
    void failedLineEndsTheSessionWithOneMessage();
    void programmerDisplayClickTakesTheLineForTransfer();
};

void LinkSessionTest::receiverStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("endedScreens");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("lastScreenStart");

    // screenBytes(77) plus its end byte is 78 characters. It still ends a screen but is not
    // complete; one more character, 79, is.
    QTest::newRow("78 with end byte is short") << screenBytes(77) << 1 << false << "A";
    QTest::newRow("79 with end byte is whole") << screenBytes(78) << 1 << true << "A";
    // With the first end byte chopped off, only one screen ends, and that screen is the one
    // starting with 2.
    QTest::newRow("lost end byte drops the first")
        << (screenBytes(87, '1').chopped(1) + screenBytes(87, '2')) << 1 << true << "2";
    // A lone end byte after a screen counts as a second ended screen, and the last screen stays
    // the one starting with 3.
    QTest::newRow("stray end byte repeats the end")
        << (screenBytes(87, '3') + "\x04") << 2 << true << "3";
    QTest::newRow("stray bytes outside a screen")
        << (QByteArray("xy\x03\x04") + screenBytes(87, '4')) << 2 << true << "4";
    // Without any end byte, no screen ends and lastScreen stays empty.
    QTest::newRow("nothing but noise") << QByteArray("abc\x02zz") << 0 << false << "";
}

void LinkSessionTest::receiverStreams()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, endedScreens);
    QFETCH(bool, complete);
    QFETCH(QString, lastScreenStart);
    ScreenReceiver receiver;
    int ended = 0;
    for (const char c : stream)
        ended += receiver.receive(QChar(uchar(c))) == ScreenReceiver::Event::ScreenEnded;
    QCOMPARE(ended, endedScreens);
    QCOMPARE(receiver.screenComplete(), complete);
    QCOMPARE(receiver.lastScreen().left(1), lastScreenStart);
    // An ended screen keeps its end byte (character 4) as its last character.
    if (ended)
        QVERIFY(receiver.lastScreen().endsWith(QChar(4)));
}

void LinkSessionTest::refTextIsNotCountedInPositions()
{
    ScreenReceiver receiver;
    // The REF text arrives between positions 2 and 3: position 4 is still the type letter.
    QByteArray stream = "\x01"
                        "A4\x02"
                        "REFTEXT\x03"
                        "5z" +
                        QByteArray(80, '.') + "\x04";
    for (const char c : stream)
        receiver.receive(QChar(uchar(c)));
    // The start byte is not kept, so the screen is A, 4, 5, z, then 80 dots and the end byte. That
    // puts z at index 3, for a length of 4 + 80 + 1 = 85.
    QCOMPARE(receiver.lastScreen().mid(3, 1), QStringLiteral("z"));
    QCOMPARE(receiver.lastScreen().size(), 85);
    QVERIFY(!receiver.lastScreen().contains(QStringLiteral("REF")));
    // The REF text closed while position 4 was not there yet: filed as an ordinary text.
    QCOMPARE(receiver.refText(), QStringLiteral("REFTEXT\x03"));
    QVERIFY(receiver.lastRefKind() != ScreenReceiver::RefKind::MapBlock);

    ScreenReceiver table;
    for (const char c : screenBytes(87, 'A', 'z', "12345"))
        table.receive(QChar(uchar(c)));
    // Here z is already at position 4 when the REF text closes, so the text is filed as a map
    // block, keeping its closing character 3, and refText stays empty.
    QVERIFY(table.lastRefKind() == ScreenReceiver::RefKind::MapBlock);
    QCOMPARE(table.mapBlock(), QStringLiteral("12345\x03"));
    QVERIFY(table.refText().isEmpty());
}

void LinkSessionTest::connectOpensSendsStarAndShowsTheConnectedLayout()
{
    TerminalFixture f;
    f.terminal.start();
    QVERIFY(!f.session().linkConnected());
    QSignalSpy opened(&f.session(), &LinkSession::lineOpened);
    QSignalSpy connecting(&f.session(), &LinkSession::connecting);
    QSignalSpy displayed(&f.session(), &LinkSession::screenDisplayed);
    f.session().connectLink();
    QVERIFY(f.line.isOpen());
    // Connecting writes a single star and nothing else.
    QCOMPARE(f.line.written(), QByteArray("*"));
    QVERIFY(f.session().linkConnected());
    QCOMPARE(opened.size(), 1);
    // lineOpened carries the line settings and the port number, 1.
    QCOMPARE(opened.first().at(0).toString(), QStringLiteral("19200,n,8,1"));
    QCOMPARE(opened.first().at(1).toInt(), 1);
    QCOMPARE(connecting.size(), 1);
    // The operator's beeps count from the fixture's start, so this is the beep of the one connect.
    QCOMPARE(f.op.beeps(), 1);

    f.line.feed(screenBytes());
    QVERIFY(f.receiver().screenReady());
    QCOMPARE(f.receiver().ecuType(), QStringLiteral("A"));
    QCOMPARE(displayed.size(), 1);
    QCOMPARE(displayed.first().at(1).value<QChar>(), QChar(u'A'));
}

void LinkSessionTest::connectWhileOpenReopens()
{
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    f.line.feed(screenBytes());
    QVERIFY(f.receiver().screenReady());
    QSignalSpy opened(&f.session(), &LinkSession::lineOpened);
    QSignalSpy connecting(&f.session(), &LinkSession::connecting);
    f.session().connectLink();
    // 42 is the star: reconnecting closes the open line first, then opens it and sends the star
    // again.
    QCOMPARE(f.line.history(), QStringList({"open", "write 42", "close", "open", "write 42"}));
    QVERIFY(!f.receiver().screenReady()); // the receiver was reset
    QCOMPARE(opened.size(), 0);           // step 3 not repeated
    QCOMPARE(connecting.size(), 1);
    // Still one beep in total, so the second connect adds no beep of its own.
    QCOMPARE(f.op.beeps(), 1);
}

void LinkSessionTest::unavailablePortSaysSoAndStaysDisconnected()
{
    TerminalFixture f;
    f.terminal.start();
    f.line.setDeviceAvailable(false);
    QSignalSpy disconnected(&f.session(), &LinkSession::disconnected);
    QSignalSpy connecting(&f.session(), &LinkSession::connecting);
    f.session().connectLink();
    QVERIFY(!f.session().linkConnected());
    // A single error box is shown, joining the port message with the device's own reason.
    QCOMPARE(f.op.messages().size(), 1);
    QCOMPARE(f.op.messages().first().text,
             QStringLiteral(" COM Port not Avaiable \r\n Setup com # port in Properties "
                            "screen\r\n\r\nCom 1 ((memory)): the device is not there: is the "
                            "adapter plugged in?\r\n(No such file or directory)"));
    QCOMPARE(f.op.messages().first().icon, Operator::Icon::Error);
    QCOMPARE(disconnected.size(), 1);
    // disconnected fires once and connecting never, because the line did not open.
    QCOMPARE(connecting.size(), 0);
}

void LinkSessionTest::disconnectAndTheConnectButton()
{
    TerminalFixture f;
    f.terminal.start();
    QSignalSpy keyInput(&f.session(), &LinkSession::keyInputExpected);
    QSignalSpy disconnected(&f.session(), &LinkSession::disconnected);
    f.session().toggleConnection();
    QVERIFY(f.session().linkConnected());
    // Toggling a closed session connects, emitting keyInputExpected twice.
    QCOMPARE(keyInput.size(), 2); // connect asked for, and the button toggled
    f.session().toggleConnection();
    // The second toggle closes the line after sending q.
    QCOMPARE(f.line.written(), QByteArray("*q"));
    QVERIFY(!f.line.isOpen());
    QVERIFY(!f.session().linkConnected());
    QCOMPARE(keyInput.size(), 3);
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(disconnected.takeFirst().at(0).toBool(), true); // the session closed the line

    // Disconnect on a closed port writes nothing and still shows the disconnected layout.
    f.line.clearWritten();
    f.session().disconnectLink();
    QCOMPARE(f.line.written(), QByteArray());
    QCOMPARE(disconnected.size(), 1);
    // On an already closed line, disconnected still fires, with false, and nothing is written.
    QCOMPARE(disconnected.takeFirst().at(0).toBool(), false);
}

void LinkSessionTest::keysGoOutOnlyOnAnOpenPort()
{
    TerminalFixture f;
    f.terminal.start();
    QSignalSpy sent(&f.session(), &LinkSession::keySent);
    // Neither the status tick nor a key writes anything while the port is closed, and no keySent
    // fires.
    f.session().statusTick();
    f.session().send(Key::ProgView);
    QCOMPARE(f.line.written(), QByteArray());
    QCOMPARE(sent.size(), 0);

    f.session().connectLink();
    f.line.clearWritten();
    f.session().send(Key::ProgView);
    f.session().send(Key::ClearCell);
    f.session().send(Key::Tab);
    // ProgView, ClearCell and Tab go out as p, 127 and tab, one byte each in the order sent.
    QCOMPARE(f.line.written(), QByteArray("p\x7F\t"));
    QCOMPARE(sent.size(), 3);

    // Every key of the table is one distinct byte.
    QSet<QChar> codes;
    for (const KeyCodeEntry &entry : keyCodeTable)
        codes.insert(keyCode(entry.key));
    // The set has as many codes as the table has entries only if no two keys share a byte.
    QCOMPARE(codes.size(), int(std::size(keyCodeTable)));
}

void LinkSessionTest::ecuLogRefTextAnswersStarOncePerText()
{
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    f.line.clearWritten();
    QSignalSpy logs(&f.session(), &LinkSession::ecuLogReceived);
    QSignalSpy screens(&f.session(), &LinkSession::screenReceived);
    // Position 4 set to L marks an ECU log. The first screen holds two entries but is still one
    // text.
    f.line.feed(screenBytes(87, 'A', 'L', "#abc'#def'"));
    f.line.feed(screenBytes(87, 'A', 'L', "#ghi'"));
    f.line.feed(screenBytes(87, 'A', 'T', "ordinary"));
    // One star per log screen (two), and none for the ordinary T screen.
    QCOMPARE(f.line.written(), QByteArray("**"));
    // ecuLog keeps only the latest log text, with its closing character 3.
    QCOMPARE(f.receiver().ecuLog(), QStringLiteral("#ghi'\x03"));
    QCOMPARE(f.receiver().refText(), QStringLiteral("ordinary\x03"));
    QCOMPARE(logs.size(), 2);
    // All three screens are received, and screenReceived carries the REF text of each.
    QCOMPARE(screens.size(), 3);
    QCOMPARE(screens.last().at(0).toString(), QStringLiteral("ordinary\x03"));
}

void LinkSessionTest::ecuTypes_data()
{
    QTest::addColumn<char>("type");
    QTest::addColumn<bool>("compatible");
    QTest::addColumn<bool>("saveMaps");
    // Each row gives whether the type is accepted and whether it offers map transfer; only A and 6
    // do both here, while B and / are refused.
    QTest::newRow("A") << 'A' << true << true;
    QTest::newRow("6") << '6' << true << true;
    QTest::newRow(":") << ':' << true << false;
    QTest::newRow("@") << '@' << true << false;
    QTest::newRow("0") << '0' << true << false;
    QTest::newRow("B") << 'B' << false << false;
    QTest::newRow("/") << '/' << false << false;
}

void LinkSessionTest::ecuTypes()
{
    QFETCH(char, type);
    QFETCH(bool, compatible);
    QFETCH(bool, saveMaps);
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    f.line.clearWritten();
    QSignalSpy displayed(&f.session(), &LinkSession::screenDisplayed);
    f.line.feed(screenBytes(87, type));
    QCOMPARE(f.session().linkConnected(), compatible);
    QCOMPARE(f.receiver().screenReady(), compatible);
    // screenDisplayed fires once even for a refused type, carrying the type character.
    QCOMPARE(displayed.size(), 1);
    QCOMPARE(displayed.first().at(1).value<QChar>(), QChar(uchar(type)));
    QCOMPARE(EcuRules::hasMapTransfer(QChar(uchar(type))), saveMaps);
    // Boxes show only after the handler returns, so events run before they are counted.
    pumpEvents();
    if (compatible) {
        QVERIFY(f.op.messages().isEmpty());
        QCOMPARE(f.line.written(), QByteArray());
    } else {
        // A refused type sends q, closes the line and shows one error box.
        QCOMPARE(f.line.written(), QByteArray("q"));
        QVERIFY(!f.line.isOpen());
        QCOMPARE(f.op.messages().size(), 1);
        QCOMPARE(f.op.messages().first().text,
                 QStringLiteral("Software NOT compatible with current Quorvanta ECU TYPE."));
        QCOMPARE(f.op.messages().first().icon, Operator::Icon::Error);
    }
}

void LinkSessionTest::configByteEnablesTheEcuLogMenu()
{
    TerminalFixture f;
    TestConsumer consumer;
    consumer.receiver = &f.receiver();
    f.session().setConsumer(&consumer);
    f.terminal.start();
    f.session().connectLink();
    QSignalSpy displayed(&f.session(), &LinkSession::screenDisplayed);
    QSignalSpy logs(&f.session(), &LinkSession::ecuLogReceived);
    QByteArray screen = screenBytes();
    // Byte 76 follows the start byte, which lastScreen drops, so it lands at index 75, the
    // character configByte reads. 64 | 16 is 80.
    screen[76] = char(64 | 16); // position 76 with bit 4
    f.line.feed(screen);
    QCOMPARE(displayed.last().at(0).toInt(), 64 | 16);
    QByteArray log = screenBytes(87, 'A', 'L', "#x'");
    // The REF text shifts positions counted from the front, so this counts back from the end byte
    // instead: 87 - 75 = 12 bytes before it.
    log[log.size() - 1 - (87 - 75)] = char(64 | 16); // position 76, counted from the end byte
    f.line.feed(log);
    // With bit 4 set, the log screen's text is passed on as an ECU log.
    QCOMPARE(logs.size(), 1);
    screen[76] = char(64);
    f.line.feed(screen);
    QCOMPARE(displayed.last().at(0).toInt(), 64);
    // All three screens, the log screen included, reach both screenDisplayed and the consumer.
    QCOMPARE(displayed.size(), 3);
    QCOMPARE(consumer.screens, 3);
}

void LinkSessionTest::transferModeIgnoresTheLineAndTheWatchdog()
{
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    f.session().statusTick();
    QVERIFY(f.session().watchdogTimer().isActive());
    f.session().setTransferMode(true);
    f.line.feed(screenBytes());
    // In transfer mode the receiver gets nothing and the bytes stay unread in the line.
    QVERIFY(f.receiver().lastScreen().isEmpty());
    QVERIFY(f.session().watchdogTimer().isActive());
    QCOMPARE(f.line.bytesWaiting(), screenBytes().size()); // left for the transfer to read
    // The watchdog stays armed, but its tick does not end the session while in transfer mode.
    f.session().watchdogTick();
    QVERIFY(f.session().linkConnected());
    QVERIFY(f.line.isOpen());
}

void LinkSessionTest::watchdogDisconnectsUnlessTheEcuIsBusy_data()
{
    QTest::addColumn<QByteArray>("busy");
    QTest::addColumn<bool>("stays");
    // Only the exact seven characters " Saving" or "DataLog" keep the session; "Saving " with the
    // space moved does not.
    QTest::newRow("silent") << QByteArray("   1   ") << false;
    QTest::newRow("saving") << QByteArray(" Saving") << true;
    QTest::newRow("data log") << QByteArray("DataLog") << true;
    QTest::newRow("almost") << QByteArray("Saving ") << false;
}

void LinkSessionTest::watchdogDisconnectsUnlessTheEcuIsBusy()
{
    QFETCH(QByteArray, busy);
    QFETCH(bool, stays);
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    // An unfinished screen that stops right after characters 30-36.
    f.line.feed(screenBytes(87, 'A', 'T', {}, busy).left(37));
    f.session().statusTick();
    QVERIFY(f.session().watchdogTimer().isActive());
    f.session().watchdogTick();
    QCOMPARE(f.session().linkConnected(), stays);
    QCOMPARE(f.line.isOpen(), stays);
    // When the session ends, the watchdog is stopped too.
    QCOMPARE(f.session().watchdogTimer().isActive(), stays);
}

void LinkSessionTest::statusTickArmsTheWatchdogAndShowsBusyWords()
{
    using Busy = LinkSession::EcuBusy;
    TerminalFixture f;
    f.terminal.start();
    QSignalSpy disconnected(&f.session(), &LinkSession::disconnected);
    QSignalSpy checked(&f.session(), &LinkSession::statusChecked);
    // A status tick on a closed port emits disconnected and reports no busy word, without arming
    // the watchdog.
    f.session().statusTick(); // closed port: the disconnected layout again
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(checked.last().at(0).value<Busy>(), Busy::None);
    QVERIFY(!f.session().watchdogTimer().isActive());

    f.session().connectLink();
    f.line.feed(screenBytes(87, 'A', 'T', {}, "DataLog").left(37));
    f.session().statusTick();
    QCOMPARE(checked.last().at(0).value<Busy>(), Busy::DataLog);
    // A fresh start byte begins a new screen, whose 36 following bytes carry " Saving" in place of
    // the earlier DataLog.
    f.line.feed("\x01" + screenBytes(87, 'A', 'T', {}, " Saving").mid(1, 36));
    f.session().statusTick();
    QCOMPARE(checked.last().at(0).value<Busy>(), Busy::Saving);
    // A received character disarms the watchdog; the next tick arms it again.
    QVERIFY(f.session().watchdogTimer().isActive());
    f.line.feed("x");
    QVERIFY(!f.session().watchdogTimer().isActive());
}

void LinkSessionTest::displayFailuresShowOneBoxAtATime()
{
    TerminalFixture f;
    TestConsumer consumer;
    consumer.receiver = &f.receiver();
    f.session().setConsumer(&consumer);
    f.terminal.start();
    f.session().connectLink();
    consumer.fail = true;
    // Three screens, each refused by the consumer.
    f.line.feed(screenBytes() + screenBytes() + screenBytes());
    QCOMPARE(consumer.screens, 3); // the receiver kept reading
    // One beep from connecting, plus one for each of the three failures.
    QCOMPARE(f.op.beeps(), 1 + 3);
    QVERIFY(f.receiver().lastScreen().isEmpty()); // reset after each failure
    pumpEvents();
    // Three failures, yet only one box, and the link stays connected.
    QCOMPARE(f.op.messages().size(), 1);
    QCOMPARE(f.op.messages().first().text, QStringLiteral("ON Comm Error # 2"));
    QVERIFY(f.session().linkConnected());

    // Once the box is closed, the next good screen displays normally.
    consumer.fail = false;
    f.line.feed(screenBytes());
    QVERIFY(f.receiver().screenReady());
}

void LinkSessionTest::failedLineEndsTheSessionWithOneMessage()
{
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    f.session().statusTick();
    QSignalSpy disconnected(&f.session(), &LinkSession::disconnected);
    f.line.failDevice("Input/output error");
    // The second failure finds the line already closed and changes nothing.
    f.line.failDevice("Input/output error"); // the storm is already over: the line is closed
    QVERIFY(!f.line.isOpen());
    QVERIFY(!f.session().linkConnected());
    QVERIFY(!f.session().watchdogTimer().isActive());
    QCOMPARE(disconnected.size(), 1);
    pumpEvents();
    QCOMPARE(f.op.messages().size(), 1);
    QCOMPARE(f.op.messages().first().text,
             QStringLiteral("The connection to the ECU on Com 1 ((memory)) was lost: the adapter "
                            "was unplugged or stopped answering. Plug it in again and press "
                            "F1.\r\n(Input/output error)"));
    // 113 is q: nothing is written to the failed line.
    QVERIFY(!f.line.history().contains("write 113")); // no "q" into a dead line

    // After the lost line, a plain connect opens it again.
    f.session().connectLink();
    QVERIFY(f.session().linkConnected());
}

void LinkSessionTest::programmerDisplayClickTakesTheLineForTransfer()
{
    TerminalFixture f;
    f.terminal.start();
    QSignalSpy firmware(&f.session(), &LinkSession::firmwareWindowRequested);
    QVERIFY(f.session().programmerDisplayClicked());
    // On a closed port, the click opens the line, sends the star and then byte 0xFD, and switches
    // to transfer mode.
    QCOMPARE(f.line.written(), QByteArray("*\xFD"));
    QVERIFY(f.session().transferMode());
    // Input length and receive threshold are both 1, so the transfer reads bytes one at a time.
    QCOMPARE(f.line.inputLength(), 1); // bytes one at a time
    QCOMPARE(f.line.receiveThreshold(), 1);
    QCOMPARE(firmware.size(), 1);
    // The port is now open, so a second click is refused.
    QVERIFY(!f.session().programmerDisplayClicked()); // only while the port is closed

    TerminalFixture absent;
    absent.terminal.start();
    absent.line.setDeviceAvailable(false);
    // A missing device refuses the click, leaves transfer mode off and shows the port box.
    QVERIFY(!absent.session().programmerDisplayClicked());
    QVERIFY(!absent.session().transferMode());
    QCOMPARE(absent.op.messages().size(), 1);
    QVERIFY(absent.op.messages().first().text.startsWith(" COM Port not Avaiable "));
}

QTEST_GUILESS_MAIN(LinkSessionTest)
#include "tst_linksession.moc"
