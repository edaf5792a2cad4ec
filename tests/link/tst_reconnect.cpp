// Reconnecting after a lost line, in the core: what tells one adapter from every other device,
// and the session's wait on an in-memory line whose devices get their identities from a table,
// the watch's looks run by hand; and a seeded campaign of unplugs, other devices, transfers and
// keys that checks the rules over many schedules.
#include "common/ScriptedOperator.h"
#include "link/AdapterWatch.h"
#include "link/LinkSession.h"
#include "link/MemorySerialLine.h"
#include "support/Screens.h"
#include "support/TableAdapterDirectory.h"

#include <QRandomGenerator>
#include <QtTest>

Q_DECLARE_METATYPE(AdapterInfo)

namespace {

constexpr int ftdi = 0x0403, ft232 = 0x6001, prolific = 0x067b, pl2303 = 0x2303;

AdapterInfo device(const QString &path, const QString &serial = {}, int vendor = -1,
                   int product = -1, const QString &byId = {}, const QString &file = {})
{
    return {path, file.isEmpty() ? path : file, serial, vendor, product, byId};
}

const QString byIdA = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
const QString byIdA2 = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT2232_A1-if01-port0");
const QString byIdP = QStringLiteral("/dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0");

// The in-memory line opens only the names the table says are present, and keeps which.
class TableLine : public MemorySerialLine
{
public:
    explicit TableLine(TableAdapterDirectory &table) : m_table(table) {}
    QStringList opened;
    QStringList busy; // present, but another program holds them

protected:
    bool openDevice() override
    {
        if (!m_table.describe(devicePath()).present())
            return false;
        if (busy.contains(devicePath())) {
            setOpenFailure(OpenFailure::Busy);
            return false;
        }
        opened << devicePath();
        return MemorySerialLine::openDevice();
    }

private:
    TableAdapterDirectory &m_table;
};

// A session on the table's line, its adapter "(memory)" with serial number A1.
struct Session
{
    TableAdapterDirectory table;
    TableLine line{table};
    ScriptedOperator op;
    LinkSession session{line, op};
    bool veto = false;
    int returns = 0;

    explicit Session(bool on, int timeoutSeconds = 60)
    {
        table.add(QStringLiteral("(memory)"), QStringLiteral("A1"), ftdi, ft232);
        table.setPresent(QStringLiteral("(memory)"), true);
        session.adapterWatch().setDirectory(&table);
        session.setReconnectChoice({on, timeoutSeconds});
        session.setReconnectVeto([this] { return veto; });
        QObject::connect(&session, &LinkSession::reconnected, [this] { ++returns; });
    }
    void connect()
    {
        session.connectLink();
        line.feed(movingScreen(1));
    }
    // The adapter is pulled: its name goes, then the line fails.
    void unplug()
    {
        table.setPresent(line.devicePath(), false);
        line.failDevice(QStringLiteral("Resource error"));
    }
    void plug(const QString &path, const QString &serial)
    {
        table.add(path, serial, ftdi, ft232);
        table.setPresent(path, true);
        session.adapterWatch().look();
    }
    QStringList boxes()
    {
        QCoreApplication::processEvents(); // boxes show once the handler has returned
        QStringList texts;
        for (const auto &m : op.messages())
            texts << m.text;
        return texts;
    }
};

} // namespace

class ReconnectTest : public QObject
{
    Q_OBJECT
private slots:
    void identities_data();
    void identities();
    void theSessionWaits_data();
    void theSessionWaits();
    void campaign_data();
    void campaign();
};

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
    QTest::newRow("serial number: back under another name, a GPS under the old one")
        << a << QList{a, device("/dev/ttyS0")} << QString()
        << QList{gps, device("/dev/ttyUSB1", "A1", ftdi, ft232, byIdA)} << "/dev/ttyUSB1" << false;
    QTest::newRow("serial number: its by-id link not made yet")
        << a << QList{a} << QString() << QList{device("/dev/ttyUSB1", "A1", ftdi, ft232)}
        << QString() << false;
    QTest::newRow("serial number: not described yet")
        << a << QList{a} << QString() << QList{device("/dev/ttyUSB1")} << QString() << false;
    QTest::newRow("serial number: the same number, another maker")
        << a << QList{a} << QString()
        << QList{device("/dev/ttyUSB0", "A1", prolific, pl2303, byIdA)} << QString() << false;
    QTest::newRow("serial number: a clone present at connect")
        << a << QList{a, device("/dev/ttyUSB1", "A1", ftdi, ft232)} << "same serial number (A1)"
        << QList<AdapterInfo>{} << QString() << false;
    const AdapterInfo port0 = device("/dev/ttyUSB0", "A1", ftdi, ft232, byIdA);
    QTest::newRow("two ports of one adapter: the by-id names tell them apart")
        << port0 << QList{port0, device("/dev/ttyUSB1", "A1", ftdi, ft232, byIdA2)} << QString()
        << QList{device("/dev/ttyUSB2", "A1", ftdi, ft232, byIdA2),
                 device("/dev/ttyUSB3", "A1", ftdi, ft232, byIdA)}
        << "/dev/ttyUSB3" << false;
    const AdapterInfo bare = device("/dev/ttyUSB0", "A1", ftdi, ft232);
    QTest::newRow("serial number: two devices come back with it")
        << bare << QList{bare} << QString()
        << QList{device("/dev/ttyUSB1", "A1", ftdi, ft232),
                 device("/dev/ttyUSB2", "A1", ftdi, ft232)}
        << QString() << true;

    const AdapterInfo p = device("/dev/ttyUSB0", {}, prolific, pl2303, byIdP);
    QTest::newRow("no serial number: the by-id name")
        << p << QList{p} << QString()
        << QList{device("/dev/ttyUSB0", {}, ftdi, ft232),
                 device("/dev/ttyUSB1", {}, prolific, pl2303, byIdP)}
        << "/dev/ttyUSB1" << false;
    QTest::newRow("no serial number: two of the model, one by-id name")
        << p << QList{p, device("/dev/ttyUSB1", {}, prolific, pl2303)} << "same model"
        << QList<AdapterInfo>{} << QString() << false;
    QTest::newRow("no serial number: another model keeps its own by-id name")
        << p << QList{p, device("/dev/ttyUSB1", {}, ftdi, ft232, byIdA)} << QString()
        << QList{device("/dev/ttyUSB5", {}, prolific, pl2303, byIdP)} << "/dev/ttyUSB5" << false;

    const AdapterInfo ch = device("/dev/ttyUSB0", {}, 0x1a86, 0x7523);
    QTest::newRow("neither: the name, another model under it is not the adapter")
        << ch << QList{ch} << QString() << QList{device("/dev/ttyUSB0", {}, ftdi, ft232)}
        << QString() << false;
    QTest::newRow("neither: the name, the same model under it")
        << ch << QList{ch} << QString() << QList{device("/dev/ttyUSB0", {}, 0x1a86, 0x7523)}
        << "/dev/ttyUSB0" << false;
    QTest::newRow("neither: two of the model present")
        << ch << QList{ch, device("/dev/ttyUSB1", {}, 0x1a86, 0x7523)} << "or a by-id name"
        << QList<AdapterInfo>{} << QString() << false;

    const AdapterInfo link = device("/tmp/q/ecu", {}, -1, -1, {}, "/dev/pts/3");
    QTest::newRow("a pseudo-terminal's link: its name")
        << link << QList<AdapterInfo>{} << QString()
        << QList{device("/tmp/q/other", {}, -1, -1, {}, "/dev/pts/4"),
                 device("/tmp/q/ecu", {}, -1, -1, {}, "/dev/pts/9")}
        << "/tmp/q/ecu" << false;
    const AdapterInfo named = device("/tmp/q/ecu", "A1", ftdi, ft232, {}, "/dev/ttyUSB0");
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
    const AdapterIdentity identity = AdapterIdentity::take(own, atConnect);
    QVERIFY(!identity.isNull());
    if (ambiguity.isEmpty())
        QVERIFY2(identity.ambiguity().isEmpty(), qPrintable(identity.ambiguity()));
    else
        QVERIFY2(identity.ambiguity().contains(ambiguity), qPrintable(identity.ambiguity()));
    const AdapterIdentity::Search search = identity.findIn(later);
    QCOMPARE(search.path, found);
    QCOMPARE(!search.ambiguity.isEmpty(), ambiguousLater);
    // Whatever the other devices, the adapter itself is always its own match.
    QVERIFY(identity.matches(own));
}

enum class Loss {
    Stream,
    Transfer,
    Capture,
    Ambiguous,
    Off,
    FirmwareExit, // the firmware window gave the line back: no 252, the ECU still transferring
    BeforeScreens // 252 and "M" went out, and no screen came before the loss
};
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
Q_DECLARE_METATYPE(Loss)
Q_DECLARE_METATYPE(End)

void ReconnectTest::theSessionWaits_data()
{
    QTest::addColumn<Loss>("loss");
    QTest::addColumn<End>("end");
    QTest::addColumn<bool>("back");       // the line open again on the adapter
    QTest::addColumn<QString>("boxSays"); // empty: no box
    const QString lost = QStringLiteral("The connection to the ECU on Com 1 ((memory)) was lost");
    QTest::newRow("the adapter returns") << Loss::Stream << End::Returns << true << QString();
    QTest::newRow("another device first") << Loss::Stream << End::OtherFirst << true << QString();
    QTest::newRow("F1 while waiting") << Loss::Stream << End::ConnectIgnored << true << QString();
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
    Session s(loss != Loss::Off, end == End::Timeout || end == End::Held ? 1 : 60);
    if (loss == Loss::Ambiguous) {
        s.table.add(QStringLiteral("/dev/ttyUSB7"), QStringLiteral("A1"), ftdi, ft232);
        s.table.setPresent(QStringLiteral("/dev/ttyUSB7"), true);
    }
    QStringList statuses;
    QObject::connect(&s.session, &LinkSession::reconnectStatusChanged,
                     [&](const QString &text) { statuses << text; });
    s.connect();
    QVERIFY(s.session.receiver().screenReady());
    if (loss == Loss::Transfer || loss == Loss::FirmwareExit || loss == Loss::BeforeScreens)
        s.session.enterTransferMode();
    if (loss == Loss::FirmwareExit)
        s.session.restoreScreenInput();
    if (loss == Loss::BeforeScreens)
        s.session.resumeStream(true);
    s.veto = loss == Loss::Capture;
    s.unplug();
    const bool waits = loss == Loss::Stream;
    QCOMPARE(s.session.reconnecting(), waits);
    QVERIFY(!s.session.linkConnected());
    QVERIFY(!s.line.isOpen());
    if (waits) {
        QVERIFY(s.boxes().isEmpty());
        QCOMPARE(statuses, QStringList{"Waiting for (memory) to come back... (Esc to stop)"});
        QVERIFY(!s.session.receiver().screenReady());
    }
    s.line.clearHistory();
    switch (end) {
    case End::OtherFirst:
        s.plug(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("G9"));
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
        s.line.busy << QStringLiteral("/dev/ttyUSB1");
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        QVERIFY(s.session.reconnecting());
        // The wait goes on, and says what holds it up.
        QCOMPARE(statuses.last(), QStringLiteral("Waiting for (memory) to come back... (Esc to "
                                                 "stop)  /dev/ttyUSB1 came back but could not "
                                                 "be opened: another program is using the "
                                                 "device; close it and try again."));
        [[fallthrough]];
    case End::Timeout:
        QTRY_VERIFY_WITH_TIMEOUT(!s.session.reconnecting(), 20000);
        break;
    case End::LostAtOnce: {
        bool chatters = true;
        s.line.onWrite = [&](const QByteArray &) {
            if (!std::exchange(chatters, false))
                return;
            s.table.setPresent(QStringLiteral("/dev/ttyUSB1"), false);
            s.line.failDevice(QStringLiteral("Resource error"));
        };
        s.plug(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1"));
        // No return to count or announce: the wait goes on, and says so once more.
        QVERIFY(s.session.reconnecting());
        QCOMPARE(s.session.reconnects(), 0);
        QCOMPARE(s.returns, 0);
        QCOMPARE(statuses.last(), QStringLiteral("Waiting for /dev/ttyUSB1 to come back... (Esc "
                                                 "to stop)"));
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
        QCOMPARE(s.line.opened.last(), QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(s.line.history(), (QStringList{"open", "write 42"}));
        QCOMPARE(s.returns, 1);
        QCOMPARE(statuses.last(), QStringLiteral("1 reconnect"));
        s.line.feed(movingScreen(2));
        QVERIFY(s.session.receiver().screenReady());
        QVERIFY(s.boxes().isEmpty());
        // A Disconnect later ends the session as ever, and forgets the count.
        s.session.disconnectLink();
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
        QCOMPARE(boxes.first().contains("not reconnected"),
                 loss == Loss::Ambiguous || end == End::Held || end == End::TwoBack ||
                     end == End::Silent);
        if (waits)
            QCOMPARE(statuses.last(), QString());
    }
}

void ReconnectTest::campaign_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 42u, 2026u, 31337u, 90210u})
        QTest::addRow("seed %u", seed) << seed;
}

void ReconnectTest::campaign()
{
    // Unplugs during the stream and during transfers, devices of other identities appearing
    // under any name (the adapter's old one too), the adapter returning under another name, and
    // the tuner's keys, in a seeded order. Whatever happens: a return opens only the adapter
    // the session connected to, and starts its stream; a line lost in a transfer or a capture
    // is never resumed; each lost line ends in at most one box, and one that came back in
    // none; while the session waits the line is closed.
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Session s(true);
    s.session.adapterWatch().setGoneGraceMs(0);
    const QStringList names{"(memory)", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"};
    const QStringList serials{"A1", "A1", "G9", "B7"};
    int losses = 0, lastReturns = 0;
    bool resumable = false; // a lost line that may come back
    // A screen came since the last Connect or 253: the ECU is streaming, not transferring.
    bool streaming = false;
    QString adapter; // the serial number of the device the session connected to
    QObject::connect(&s.session, &LinkSession::connecting,
                     [&] { adapter = s.table.describe(s.line.devicePath()).serialNumber; });
    QObject::connect(&s.session, &LinkSession::screenDisplayed, [&] { streaming = true; });
    QObject::connect(&s.session, &LinkSession::reconnected, [&](const QString &path, int) {
        QVERIFY2(resumable, "a line lost in a transfer or a capture came back");
        QCOMPARE(s.table.describe(path).serialNumber, adapter);
        QCOMPARE(s.line.history().mid(s.line.history().size() - 2),
                 (QStringList{"open", "write 42"}));
    });
    for (int step = 0; step < 2000; ++step) {
        const int what = int(random.bounded(12));
        const QString name = names.at(int(random.bounded(int(names.size()))));
        if (what <= 2) { // a device appears or goes
            s.table.add(name, serials.at(int(random.bounded(int(serials.size())))), ftdi, ft232);
            s.table.setPresent(name, random.bounded(3) != 0);
            s.session.adapterWatch().look();
        } else if (what <= 4 && s.line.isOpen()) { // the cable goes
            if (random.bounded(3) == 0) {
                s.session.enterTransferMode();
                streaming = false;
            }
            s.veto = random.bounded(6) == 0;
            resumable = s.session.linkConnected() && !s.session.transferMode() && !s.veto &&
                        streaming && s.session.adapterIdentity().ambiguity().isEmpty();
            s.line.failDevice(QStringLiteral("Resource error"));
            ++losses;
        } else if (what == 5) {
            s.session.stopReconnecting();
        } else if (what <= 7) {
            streaming = streaming && s.session.reconnecting(); // Connect goes on with the wait
            s.session.connectLink();
            // The ECU mostly answers "*" with a screen before anything else happens (a line lost
            // before one comes back is never waited for).
            if (s.line.isOpen() && random.bounded(3) != 0)
                s.line.feed(movingScreen(step % 60));
        } else if (what == 8) {
            s.session.disconnectLink();
        } else if (what == 9 && s.line.isOpen()) {
            s.line.feed(movingScreen(step % 60));
        } else if (what == 10 && s.session.transferMode()) {
            s.session.resumeStream(true);
        } else {
            s.session.adapterWatch().look();
        }
        QCoreApplication::processEvents();
        if (s.session.reconnecting()) {
            QVERIFY(!s.line.isOpen());
            QVERIFY(!s.session.linkConnected());
        }
        QVERIFY(s.returns - lastReturns <= 1);
        lastReturns = s.returns;
    }
    // Each lost line came back (no box), ended in one box (not waited for, or the wait
    // stopped), or is still waited for.
    QCoreApplication::processEvents();
    int lostBoxes = 0;
    for (const auto &m : s.op.messages()) {
        QVERIFY2(m.text.startsWith("The connection to the ECU") ||
                     m.text.startsWith(" COM Port not Avaiable"),
                 qPrintable(m.text));
        lostBoxes += m.text.startsWith("The connection to the ECU") ? 1 : 0;
    }
    QVERIFY2(losses >= 20 && s.returns >= 5,
             qPrintable(QStringLiteral("%1 lost, %2 back").arg(losses).arg(s.returns)));
    QCOMPARE(lostBoxes + s.returns + (s.session.reconnecting() ? 1 : 0), losses);
}

QTEST_GUILESS_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
