// A seeded campaign of unplugs, other devices, transfers and keys that checks the reconnect
// rules over many schedules.
#include "ReconnectTest.h"

#include <QRandomGenerator>

using namespace ReconnectFixture;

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
