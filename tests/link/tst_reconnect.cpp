// What tells one adapter from every other device, and the session's wait for its adapter.
#include "ReconnectTest.h"

using namespace ReconnectFixture;

// Each row gives the adapter as seen at connect and every device present then, plus a part of the
// expected ambiguity text. It also gives the devices present later, the path the later search
// should find, and whether that search is ambiguous. Devices are built from a path and, where
// given, a serial number, ids, a by-id name and the device a link points to.
void ReconnectTest::identities_data()
{
    QTest::addColumn<AdapterInfo>("own");
    QTest::addColumn<QList<AdapterInfo>>("atConnect");
    QTest::addColumn<QString>("ambiguity"); // a part of it; empty: none
    QTest::addColumn<QList<AdapterInfo>>("later");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("ambiguousLater");

    const AdapterInfo a = device("/dev/ttyUSB0", "A1", ftdi, ft232, byIdA);
    const AdapterInfo gps = device("/dev/ttyUSB0", "G9", 0x1546, 0x01a7);
    // With a serial number, the adapter is found under a new path by serial, model and by-id name.
    // A different device that takes the old path is ignored.
    QTest::newRow("serial number: back under another name, a GPS under the old one")
        << a << QList{a, device("/dev/ttyS0")} << QString()
        << QList{gps, device("/dev/ttyUSB1", "A1", ftdi, ft232, byIdA)} << "/dev/ttyUSB1" << false;
    // Same serial and model but no by-id name yet, so nothing matches and nothing is found.
    QTest::newRow("serial number: its by-id link not made yet")
        << a << QList{a} << QString() << QList{device("/dev/ttyUSB1", "A1", ftdi, ft232)}
        << QString() << false;
    QTest::newRow("serial number: not described yet")
        << a << QList{a} << QString() << QList{device("/dev/ttyUSB1")} << QString() << false;
    // The serial number alone is not enough: the same number on another maker's model does not
    // match.
    QTest::newRow("serial number: the same number, another maker")
        << a << QList{a} << QString()
        << QList{device("/dev/ttyUSB0", "A1", prolific, pl2303, byIdA)} << QString() << false;
    // A second device with the same serial at connect makes the identity ambiguous, and the text
    // names the serial.
    QTest::newRow("serial number: a clone present at connect")
        << a << QList{a, device("/dev/ttyUSB1", "A1", ftdi, ft232)} << "same serial number (A1)"
        << QList<AdapterInfo>{} << QString() << false;
    const AdapterInfo port0 = device("/dev/ttyUSB0", "A1", ftdi, ft232, byIdA);
    // Two ports of one adapter share a serial, so the by-id name picks the right one: /dev/ttyUSB3
    // carries byIdA.
    QTest::newRow("two ports of one adapter: the by-id names tell them apart")
        << port0 << QList{port0, device("/dev/ttyUSB1", "A1", ftdi, ft232, byIdA2)} << QString()
        << QList{device("/dev/ttyUSB2", "A1", ftdi, ft232, byIdA2),
                 device("/dev/ttyUSB3", "A1", ftdi, ft232, byIdA)}
        << "/dev/ttyUSB3" << false;
    const AdapterInfo bare = device("/dev/ttyUSB0", "A1", ftdi, ft232);
    // Two later devices match the serial and model, and neither has a by-id name to choose between
    // them, so nothing is found and the search reports ambiguity.
    QTest::newRow("serial number: two devices come back with it")
        << bare << QList{bare} << QString()
        << QList{device("/dev/ttyUSB1", "A1", ftdi, ft232),
                 device("/dev/ttyUSB2", "A1", ftdi, ft232)}
        << QString() << true;

    const AdapterInfo p = device("/dev/ttyUSB0", {}, prolific, pl2303, byIdP);
    // Without a serial number, the by-id name decides. The other model under the old path is not
    // taken.
    QTest::newRow("no serial number: the by-id name")
        << p << QList{p} << QString()
        << QList{device("/dev/ttyUSB0", {}, ftdi, ft232),
                 device("/dev/ttyUSB1", {}, prolific, pl2303, byIdP)}
        << "/dev/ttyUSB1" << false;
    // Two devices of the model at connect, with only one by-id name, give a "same model"
    // ambiguity.
    QTest::newRow("no serial number: two of the model, one by-id name")
        << p << QList{p, device("/dev/ttyUSB1", {}, prolific, pl2303)} << "same model"
        << QList<AdapterInfo>{} << QString() << false;
    QTest::newRow("no serial number: another model keeps its own by-id name")
        << p << QList{p, device("/dev/ttyUSB1", {}, ftdi, ft232, byIdA)} << QString()
        << QList{device("/dev/ttyUSB5", {}, prolific, pl2303, byIdP)} << "/dev/ttyUSB5" << false;

    // With neither a serial nor a by-id name, the identity is the path together with the model.
    const AdapterInfo ch = device("/dev/ttyUSB0", {}, 0x1a86, 0x7523);
    QTest::newRow("neither: the name, another model under it is not the adapter")
        << ch << QList{ch} << QString() << QList{device("/dev/ttyUSB0", {}, ftdi, ft232)}
        << QString() << false;
    QTest::newRow("neither: the name, the same model under it")
        << ch << QList{ch} << QString() << QList{device("/dev/ttyUSB0", {}, 0x1a86, 0x7523)}
        << "/dev/ttyUSB0" << false;
    // Two devices of the model at connect leave the path as the only tie, and the ambiguity text
    // mentions a by-id name.
    QTest::newRow("neither: two of the model present")
        << ch << QList{ch, device("/dev/ttyUSB1", {}, 0x1a86, 0x7523)} << "or a by-id name"
        << QList<AdapterInfo>{} << QString() << false;

    // Ids of -1 mark a device with no maker or model. A link is found by its own path, whichever
    // device it points to later.
    const AdapterInfo link = device("/tmp/q/ecu", {}, -1, -1, {}, "/dev/pts/3");
    QTest::newRow("a pseudo-terminal's link: its name")
        << link << QList<AdapterInfo>{} << QString()
        << QList{device("/tmp/q/other", {}, -1, -1, {}, "/dev/pts/4"),
                 device("/tmp/q/ecu", {}, -1, -1, {}, "/dev/pts/9")}
        << "/tmp/q/ecu" << false;
    const AdapterInfo named = device("/tmp/q/ecu", "A1", ftdi, ft232, {}, "/dev/ttyUSB0");
    // The link and the device it points to are listed both at connect and later, yet they count
    // once each time. There is no ambiguity, and the result is the session's link path.
    QTest::newRow("one device under two names counts once, by the session's name")
        << named << QList{device("/dev/ttyUSB0", "A1", ftdi, ft232), named} << QString()
        << QList{device("/dev/ttyUSB1", "A1", ftdi, ft232),
                 device("/tmp/q/ecu", "A1", ftdi, ft232, {}, "/dev/ttyUSB1")}
        << "/tmp/q/ecu" << false;
}

void ReconnectTest::identities()
{
    QFETCH(AdapterInfo, own);
    QFETCH(QList<AdapterInfo>, atConnect);
    QFETCH(QString, ambiguity);
    QFETCH(QList<AdapterInfo>, later);
    QFETCH(QString, found);
    QFETCH(bool, ambiguousLater);
    // The identity is taken from the adapter and the devices present at connect, which is where
    // any connect-time ambiguity comes from.
    const AdapterIdentity identity = AdapterIdentity::take(own, atConnect);
    QVERIFY(!identity.isNull());
    if (ambiguity.isEmpty())
        QVERIFY2(identity.ambiguity().isEmpty(), qPrintable(identity.ambiguity()));
    else
        QVERIFY2(identity.ambiguity().contains(ambiguity), qPrintable(identity.ambiguity()));
    // The search runs over the later devices only; the connect-time list plays no part in it.
    const AdapterIdentity::Search search = identity.findIn(later);
    QCOMPARE(search.path, found);
    QCOMPARE(!search.ambiguity.isEmpty(), ambiguousLater);
    // Whatever the other devices, the adapter itself is always its own match.
    QVERIFY(identity.matches(own));
}

// Loss says how the link is lost before the session decides whether to wait for the adapter.
enum class Loss {
    Stream,
    Transfer,
    Capture,
    Ambiguous,
    Off,
    FirmwareExit, // the firmware window gave the line back: no 252, the ECU still transferring
    BeforeScreens // 252 and "M" went out, and no screen came before the loss
};
// End says what ends the wait, or what is tried after the loss when no wait starts.
enum class End {
    Returns,
    OtherFirst,
    TwoBack,
    Esc,
    Disconnect,
    Button,
    Timeout,
    Held,
    ConnectIgnored,
    Silent,    // the adapter is back, and its ECU sends nothing
    LostAtOnce // the connector chatters: gone again at the first byte, then back for good
};
// Declaring both enums as metatypes lets them be used as test data columns.
Q_DECLARE_METATYPE(Loss)
Q_DECLARE_METATYPE(End)

void ReconnectTest::theSessionWaits_data()
{
    QTest::addColumn<Loss>("loss");
    QTest::addColumn<End>("end");
    QTest::addColumn<bool>("back");       // the line open again on the adapter
    QTest::addColumn<QString>("boxSays"); // empty: no box
    // Every box starts with this sentence, and the rows that did not reconnect add the reason
    // after it.
    const QString lost = QStringLiteral("The connection to the ECU on Com 1 ((memory)) was lost");
    QTest::newRow("the adapter returns") << Loss::Stream << End::Returns << true << QString();
    QTest::newRow("another device first") << Loss::Stream << End::OtherFirst << true << QString();
    QTest::newRow("F1 while waiting") << Loss::Stream << End::ConnectIgnored << true << QString();
    // A clone of the adapter appearing together with it makes the search ambiguous, so the line
    // stays closed.
    QTest::newRow("two devices come back with its identity")
        << Loss::Stream << End::TwoBack << false
        << "It was not reconnected: /dev/ttyUSB1 and /dev/ttyUSB3 both match the adapter (USB "
           "0403:6001 serial A1).";
    QTest::newRow("Esc") << Loss::Stream << End::Esc << false << lost;
    QTest::newRow("Disconnect") << Loss::Stream << End::Disconnect << false << lost;
    QTest::newRow("the connect button") << Loss::Stream << End::Button << false << lost;
    QTest::newRow("time limit") << Loss::Stream << End::Timeout << false << lost;
    QTest::newRow("back, held by another program, then the time limit")
        << Loss::Stream << End::Held << false
        << "It was not reconnected: /dev/ttyUSB1 came back but could not be opened: another "
           "program is using the device";
    QTest::newRow("during a transfer") << Loss::Transfer << End::Returns << false << lost;
    QTest::newRow("during a capture") << Loss::Capture << End::Returns << false << lost;
    QTest::newRow("ambiguous") << Loss::Ambiguous << End::Returns << false
                               << "It was not reconnected: (memory) and /dev/ttyUSB7 are "
                                  "adapters with the same serial number (A1).";
    QTest::newRow("the choice off") << Loss::Off << End::Returns << false << lost;
    QTest::newRow("after the firmware window's Exit")
        << Loss::FirmwareExit << End::Returns << false << lost;
    QTest::newRow("after the maps window's Exit, before a screen")
        << Loss::BeforeScreens << End::Returns << false << lost;
    QTest::newRow("back, gone at once, back again")
        << Loss::Stream << End::LostAtOnce << true << QString();
    QTest::newRow("back, and the ECU silent")
        << Loss::Stream << End::Silent << false
        << "It was not reconnected: /dev/ttyUSB1 came back, but the E.C.U. sent nothing on it.";
}

void ReconnectTest::theSessionWaits()
{
    QFETCH(Loss, loss);
    QFETCH(End, end);
    QFETCH(bool, back);
    QFETCH(QString, boxSays);
    // The first argument is off only for Loss::Off. The second is 1 instead of 60 for the two rows
    // that must reach the time limit within the 20000 ms poll below.
    Session s(loss != Loss::Off, end == End::Timeout || end == End::Held ? 1 : 60);
    // A second device with the adapter's serial is present before connect, which makes the
    // identity ambiguous from the start.
    if (loss == Loss::Ambiguous) {
        s.table.add(QStringLiteral("/dev/ttyUSB7"), QStringLiteral("A1"), ftdi, ft232);
        s.table.setPresent(QStringLiteral("/dev/ttyUSB7"), true);
    }
    QStringList statuses;
    // Collects every reconnect status text so the test can check what the wait announced, and in
    // what order.
    QObject::connect(&s.session, &LinkSession::reconnectStatusChanged,
                     [&](const QString &text) { statuses << text; });
    s.connect();
    QVERIFY(s.session.receiver().screenReady());
    // Transfer, FirmwareExit and BeforeScreens all enter transfer mode. FirmwareExit then restores
    // screen input and BeforeScreens resumes the stream, and none of these cases waits.
    if (loss == Loss::Transfer || loss == Loss::FirmwareExit || loss == Loss::BeforeScreens)
        s.session.enterTransferMode();
    if (loss == Loss::FirmwareExit)
        s.session.restoreScreenInput();
    if (loss == Loss::BeforeScreens)
        s.session.resumeStream(true);
    // The veto is set only for Capture, so that loss ends at once with the box instead of a wait.
    s.veto = loss == Loss::Capture;
    s.unplug();
    // Only a loss during the plain stream starts a wait. Every other loss ends the session at
    // once.
    const bool waits = loss == Loss::Stream;
    QCOMPARE(s.session.reconnecting(), waits);
    QVERIFY(!s.session.linkConnected());
    QVERIFY(!s.line.isOpen());
    if (waits) {
        QVERIFY(s.boxes().isEmpty());
        QCOMPARE(statuses, QStringList{"Waiting for (memory) to come back... (Esc to stop)"});
        QVERIFY(!s.session.receiver().screenReady());
    }
    // Clearing the history here means later checks see only what the reconnect itself did to the
    // line.
    s.line.clearHistory();
    switch (end) {
    case End::OtherFirst:
        s.plug(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("G9"));
        // A device under the adapter's old path, but with another serial, is not reopened.
        s.plug(QStringLiteral("(memory)"), QStringLiteral("G8")); // even under the old name
        QVERIFY(s.line.history().isEmpty());
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        break;
    case End::TwoBack: // a clone of the adapter appears with it
        s.table.add(QStringLiteral("/dev/ttyUSB3"), QStringLiteral("A1"), ftdi, ft232);
        s.table.setPresent(QStringLiteral("/dev/ttyUSB3"), true);
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        break;
    case End::ConnectIgnored:
        s.session.connectLink(); // the wait goes on: the tuner sees it
        QVERIFY(s.session.reconnecting());
        QVERIFY(s.line.history().isEmpty());
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        break;
    case End::Esc:
        s.session.stopReconnecting();
        break;
    case End::Disconnect:
        s.session.disconnectLink();
        break;
    case End::Button:
        s.session.toggleConnection();
        break;
    case End::Held:
        // Marks the returning device as busy, so opening it fails even though it matches.
        s.line.busy << QStringLiteral("/dev/ttyUSB1");
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        QVERIFY(s.session.reconnecting());
        // The wait goes on, and says what holds it up.
        QCOMPARE(statuses.last(), QStringLiteral("Waiting for (memory) to come back... (Esc to "
                                                 "stop)  /dev/ttyUSB1 came back but could not "
                                                 "be opened: another program is using the "
                                                 "device; close it and try again."));
        // Held then waits for the time limit like Timeout, with the limit of 1 set above.
        [[fallthrough]];
    case End::Timeout:
        // Polls for up to 20000 ms until the wait gives up on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!s.session.reconnecting(), 20000);
        break;
    case End::LostAtOnce: {
        bool chatters = true;
        // std::exchange returns the old flag and sets it false, so only the first write after
        // reopening takes the device away again. Later writes go through.
        s.line.onWrite = [&](const QByteArray &) {
            if (!std::exchange(chatters, false))
                return;
            s.table.setPresent(QStringLiteral("/dev/ttyUSB1"), false);
            s.line.failDevice(QStringLiteral("Resource error"));
        };
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        // No return to count or announce: the wait goes on, and says so once more.
        QVERIFY(s.session.reconnecting());
        // A return that is lost at once is not counted, and the status now waits under
        // /dev/ttyUSB1, the path the adapter last had.
        QCOMPARE(s.session.reconnects(), 0);
        QCOMPARE(s.returns, 0);
        QCOMPARE(statuses.last(), QStringLiteral("Waiting for /dev/ttyUSB1 to come back... (Esc "
                                                 "to stop)"));
        // Cleared again so the final checks see only the second, lasting return.
        s.line.clearHistory();
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        s.line.onWrite = nullptr;
        break;
    }
    case End::Returns:
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        break;
    case End::Silent:
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        QVERIFY(s.line.isOpen());
        // One status tick and one watchdog tick with nothing fed count as a second of silence from
        // the ECU.
        s.session.statusTick();
        s.session.watchdogTick(); // a second without a character
        break;
    }
    // Whatever ended the wait, the adapter coming back now opens nothing.
    s.plug(QStringLiteral("/dev/ttyUSB2"), QStringLiteral("A1"));
    QCOMPARE(s.line.isOpen(), back);
    QCOMPARE(s.session.linkConnected(), back);
    QVERIFY(!s.session.reconnecting());
    if (back) {
        // A successful return reopens /dev/ttyUSB1 and writes 42 once, counts one return, and
        // shows "1 reconnect".
        QCOMPARE(s.line.opened.last(), QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(s.line.history(), (QStringList{"open", "write 42"}));
        QCOMPARE(s.returns, 1);
        QCOMPARE(statuses.last(), QStringLiteral("1 reconnect"));
        // Feeding a screen shows the receiver accepts data again after the return.
        s.line.feed(movingScreen(2));
        QVERIFY(s.session.receiver().screenReady());
        QVERIFY(s.boxes().isEmpty());
        // A Disconnect later ends the session as ever, and forgets the count.
        s.session.disconnectLink();
        // The Disconnect clears the status and puts the line back on its configured path,
        // "(memory)".
        QCOMPARE(statuses.last(), QString());
        QCOMPARE(s.line.devicePath(), QStringLiteral("(memory)"));
    } else {
        if (end == End::Silent)
            QCOMPARE(s.line.history(), (QStringList{"open", "write 42", "write 113", "close"}));
        else
            QVERIFY(s.line.history().isEmpty() || s.line.history() == QStringList{"close"});
        const QStringList boxes = s.boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(
                     QStringLiteral("The connection to the ECU on Com 1 ((memory)) was lost")),
                 qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(boxSays), qPrintable(boxes.first()));
        // "not reconnected" appears only for the ambiguous identity, the held device, the clone
        // and the silent ECU. The other failures show the plain loss sentence alone.
        QCOMPARE(boxes.first().contains("not reconnected"),
                 loss == Loss::Ambiguous || end == End::Held || end == End::TwoBack ||
                     end == End::Silent);
        // A wait that ended without a return clears the status text.
        if (waits)
            QCOMPARE(statuses.last(), QString());
    }
}

QTEST_GUILESS_MAIN(ReconnectTest)
