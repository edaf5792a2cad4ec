// The main window's side of the session: what the session's signals paint on the panel.
#include "app/MainControls.h"
#include "common/Wait.h"
#include "support/TerminalFixture.h"

#include <QtTest>

namespace M = MainControls;

class MainLinkViewTest : public QObject
{
    Q_OBJECT
private slots:
    void connectPaintsTheConnectedLayout();
    void reconnectKeepsThePortText();
    void disconnectPaintsTheDisconnectedLayout();
    void lampsFollowKeysScreensAndTicks();
    void refTextsAndTheEcuLogEntries();
    void mapEntryFollowsTheEcuType_data();
    void mapEntryFollowsTheEcuType();
    void busyWordsOnTheFirstDisplayLine();
    void lostLineShowsNoConnection();
};

void MainLinkViewTest::connectPaintsTheConnectedLayout()
{
    TerminalFixture f;
    f.terminal.start();
    // The state before any connection, used as the baseline for the changes below.
    QCOMPARE(f.panel().text(M::displayLine1), QStringLiteral("NO CONNECTION"));
    QCOMPARE(f.panel().back(M::rpmDial), Colors::lightBlue);
    QVERIFY(!f.panel().isVisible(M::dataFrame));
    f.session().connectLink();
    // The port text is written when the link is connected.
    QCOMPARE(f.panel().text(M::help3),
             QStringLiteral("Port Settings: 19200,n,8,1\r\nPort Status: Com 1"));
    QCOMPARE(f.panel().text(M::displayLine1), QStringLiteral("<--Connecting-->"));
    QCOMPARE(f.panel().back(M::displayLine1), Colors::blue);
    QCOMPARE(f.panel().back(M::connectButton), Colors::green);
    QCOMPARE(f.panel().text(M::connectButton), QStringLiteral("Disconnect"));
    QCOMPARE(f.panel().back(M::rpmDial), Colors::darkGrey);
    QVERIFY(f.panel().isVisible(M::dataFrame));
    QVERIFY(f.panel().isVisible(M::gaugesFrame));
    // Port properties cannot be changed while connected.
    QVERIFY(!f.panel().isEnabled(M::propertiesEntry));
    QVERIFY(f.panel().isChecked(M::connectEntry));
    QVERIFY(!f.panel().isChecked(M::disconnectEntry));
    QVERIFY(f.panel().isVisible(M::help2));
}

void MainLinkViewTest::reconnectKeepsThePortText()
{
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    // The markers show which fields a second connect repaints: the display line is reset, and the
    // port text is left alone.
    f.panel().setText(M::help3, "marker");
    f.panel().setText(M::displayLine1, "x");
    f.session().connectLink();
    QCOMPARE(f.panel().text(M::help3), QStringLiteral("marker"));
    QCOMPARE(f.panel().text(M::displayLine1), QStringLiteral("<--Connecting-->"));
}

void MainLinkViewTest::disconnectPaintsTheDisconnectedLayout()
{
    TerminalFixture f;
    f.terminal.start();
    // Two toggles: the first connects and the second disconnects.
    f.session().toggleConnection();
    // The fields are filled first, so the disconnect can be seen clearing them.
    f.panel().setText(M::keyPressed, "65");
    f.panel().setText(M::rxData, "12");
    f.session().toggleConnection();
    QCOMPARE(f.panel().text(M::keyPressed), QString());
    QCOMPARE(f.panel().text(M::rxData), QString());
    QCOMPARE(f.panel().text(M::connectButton), QStringLiteral("Connect"));
    QCOMPARE(f.panel().back(M::connectButton), Colors::red);
    QCOMPARE(f.panel().back(M::displayLine1), Colors::darkGrey);
    QCOMPARE(f.panel().back(M::keypadUp), Colors::darkGrey);
    QCOMPARE(f.panel().back(M::rpmDial), Colors::lightBlue);
    QVERIFY(f.panel().isChecked(M::disconnectEntry));
    QVERIFY(!f.panel().isChecked(M::connectEntry));
    QVERIFY(f.panel().isEnabled(M::propertiesEntry));
    // Save Maps stays disabled while disconnected.
    QVERIFY(!f.panel().isEnabled(M::saveMapsEntry));
    QVERIFY(!f.panel().isVisible(M::dataFrame));
    QVERIFY(f.panel().isVisible(M::helpFrame));
    QVERIFY(!f.panel().isVisible(M::help2));

    // A session that had already ended leaves the key field as it was.
    f.panel().setText(M::keyPressed, "66");
    f.panel().setText(M::displayLine1, "x");
    // Even when already disconnected, the display line is repainted.
    f.session().disconnectLink();
    QCOMPARE(f.panel().text(M::keyPressed), QStringLiteral("66"));
    QCOMPARE(f.panel().text(M::displayLine1), QStringLiteral("NO CONNECTION"));
}

void MainLinkViewTest::lampsFollowKeysScreensAndTicks()
{
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    f.session().send(Key::ProgView);
    // Sending a key turns the send lamp red until the next status tick.
    QCOMPARE(f.panel().back(M::sendLamp), Colors::red);
    f.session().statusTick();
    QCOMPARE(f.panel().back(M::sendLamp), Colors::green);

    QCOMPARE(f.panel().back(M::receiveLamp), Colors::green);
    // Each complete screen flips the receive lamp: green, then red, then green again.
    f.line.feed(screenBytes());
    QCOMPARE(f.panel().back(M::receiveLamp), Colors::red);
    f.line.feed(screenBytes());
    QCOMPARE(f.panel().back(M::receiveLamp), Colors::green);
}

void MainLinkViewTest::refTextsAndTheEcuLogEntries()
{
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    QByteArray screen = screenBytes(87, 'A', 'T', "ordinary");
    // 64|16 sets bit 4 in that byte. Bit 4 is what enables the ECU log entries.
    screen[screen.size() - 1 - (87 - 75)] = char(64 | 16); // position 76: the ECU keeps a log
    f.line.feed(screen);
    // The raw REF text includes its trailing \x03.
    QCOMPARE(f.panel().text(M::rawRef), QStringLiteral("ordinary\x03"));
    QVERIFY(f.panel().isEnabled(M::loadEcuLogEntry));
    // An ordinary REF text enables loading the ECU log, but not viewing it.
    QVERIFY(!f.panel().isEnabled(M::viewEcuLogEntry));

    // The REF text's length counts up while it arrives.
    QByteArray log = screenBytes(87, 'A', 'L', "#abc'");
    log[log.size() - 1 - (87 - 75)] = char(64 | 16);
    f.line.feed(log.left(40));
    // With the first 40 bytes fed, the field shows the 2 REF characters received so far.
    QCOMPARE(f.panel().text(M::rxData), QStringLiteral("2"));
    f.line.feed(log.mid(40));
    // After the rest of this REF text arrives, viewing the log is enabled as well.
    QVERIFY(f.panel().isEnabled(M::viewEcuLogEntry));

    f.line.feed(screenBytes()); // position 76 without bit 4
    QVERIFY(!f.panel().isEnabled(M::loadEcuLogEntry));
    QVERIFY(!f.panel().isEnabled(M::viewEcuLogEntry));
}

void MainLinkViewTest::mapEntryFollowsTheEcuType_data()
{
    QTest::addColumn<char>("type");
    QTest::addColumn<bool>("saveMaps");
    // ECU types A, 6 and 4 enable Save Maps; ':', '0' and 'B' do not.
    QTest::newRow("A") << 'A' << true;
    QTest::newRow("6") << '6' << true;
    QTest::newRow("4") << '4' << true;
    QTest::newRow(":") << ':' << false;
    QTest::newRow("0") << '0' << false;
    QTest::newRow("B") << 'B' << false;
}

void MainLinkViewTest::mapEntryFollowsTheEcuType()
{
    QFETCH(char, type);
    QFETCH(bool, saveMaps);
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    f.line.feed(screenBytes(87, type));
    QCOMPARE(f.panel().isEnabled(M::saveMapsEntry), saveMaps);
}

void MainLinkViewTest::busyWordsOnTheFirstDisplayLine()
{
    TerminalFixture f;
    f.terminal.start();
    f.panel().setText(M::displayLine1, "x");
    // A tick on a closed port repaints the whole disconnected layout, replacing the "x".
    f.session().statusTick(); // closed port: the disconnected layout again
    QCOMPARE(f.panel().text(M::displayLine1), QStringLiteral("NO CONNECTION"));

    f.session().connectLink();
    // A screen cut short after 37 bytes, then a tick. The busy word is shown in red on the first
    // display line.
    f.line.feed(screenBytes(87, 'A', 'T', {}, "DataLog").left(37));
    f.session().statusTick();
    QCOMPARE(f.panel().text(M::displayLine1), QStringLiteral("Loading DataLOG.."));
    QCOMPARE(f.panel().back(M::displayLine1), Colors::red);
    f.line.feed("\x01" + screenBytes(87, 'A', 'T', {}, " Saving").mid(1, 36));
    f.session().statusTick();
    // A second partial screen with a different busy word changes the wording.
    QCOMPARE(f.panel().text(M::displayLine1), QStringLiteral("Saving Program.."));
}

void MainLinkViewTest::lostLineShowsNoConnection()
{
    TerminalFixture f;
    f.terminal.start();
    f.session().connectLink();
    // A failing device ends the session just as a disconnect would.
    f.line.failDevice("Input/output error");
    QCOMPARE(f.panel().text(M::displayLine1), QStringLiteral("NO CONNECTION"));
    QCOMPARE(f.panel().text(M::connectButton), QStringLiteral("Connect"));
    waitUntil([] { return false; }, 50); // the message box about it
}

// No GUI application is created; the panel's state is read through the fixture.
QTEST_GUILESS_MAIN(MainLinkViewTest)
#include "tst_mainlinkview.moc"
