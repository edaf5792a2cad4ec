// The session over the real serial line, with the virtual ECU at the other end.
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/UserSettings.h"
#include "common/Wait.h"
#include "link/QtSerialLine.h"
#include "support/SimProcess.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// About three seconds of wait rounds.
constexpr int threeSeconds = 100000;

struct LiveTerminal
{
    QtSerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    Terminal terminal{line, op, clock};
    LinkSession &session() { return terminal.session(); }
};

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

private:
    QTemporaryDir m_dir;
};

void LinkIntegrationTest::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    openUserSettings()->clear();
}

void LinkIntegrationTest::connectStreamsScreensAndDisconnectSendsQ()
{
    const QString record = m_dir.filePath("received.txt");
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000", "--record", record}));
    qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
    LiveTerminal t;
    t.terminal.start();
    t.session().connectLink();
    QVERIFY(t.session().linkConnected());
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady; }));
    QCOMPARE(t.session().receiver().lastScreen().left(1), QStringLiteral("A"));
    QVERIFY(t.session().receiver().lastScreen().size() > 78);
    QVERIFY(t.terminal.panel().isEnabled("Save_Maps"));

    t.session().send(Key::LoadMaps);
    QVERIFY(waitFor([&] { return t.session().receiver().lastScreen().mid(3, 1) == u"T"; }));
    QVERIFY(waitFor([&] { return t.session().receiver().refText().size() == 81; }));

    t.session().disconnectLink();
    QVERIFY(!t.line.isOpen());
    QVERIFY(waitFor([&] { return SimProcess::recordedBytes(record).value(2) == 'q'; }));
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
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady; }));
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
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady; }));
    t.session().send(Key::LoadMaps);
    t.session().send(Key::ProgView);
    t.session().send(Key::Increment);
    QVERIFY(waitFor([&] { return t.session().receiver().busyWord() == u" Saving"; }));
    // The ECU says nothing for three seconds: the session stays and says why.
    QVERIFY(waitFor([&] { return t.terminal.panel().text("LCD_1") == u"Saving Program.."; }));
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
    QVERIFY(waitFor([&] { return !t.op.messages().isEmpty(); }));
    QVERIFY(!t.session().linkConnected());
    QVERIFY(!t.line.isOpen());
    QCOMPARE(t.op.messages().first().text,
             QStringLiteral("Software NOT compatible with current Quorvanta ECU TYPE."));
    QVERIFY(!t.session().receiver().screenReady);
}

void LinkIntegrationTest::unpluggedLineEndsTheSessionOnceAndConnectsAgain()
{
    const QString linkPath = m_dir.filePath("ecu-link");
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000", "--link", linkPath, "--fault", "hangup-after=4"}));
    qputenv("QUORVANTA_COM1", linkPath.toLocal8Bit());
    LiveTerminal t;
    t.terminal.start();
    t.session().connectLink();
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady; }));
    t.session().send(Key::Right);
    t.session().send(Key::Right);
    t.session().send(Key::Right); // the fourth byte: the cable is pulled
    QVERIFY(waitFor([&] { return !t.session().linkConnected(); }));
    waitUntil([] { return false; }, 10000);
    QCOMPARE(t.op.messages().size(), 1);
    QVERIFY(!t.op.messages().first().text.isEmpty());
    QVERIFY(!t.line.isOpen());

    QVERIFY(sim.waitForNewDevice());
    t.session().connectLink();
    QVERIFY(t.session().linkConnected());
    QVERIFY(waitFor([&] { return t.session().receiver().screenReady; }));
}

QTEST_GUILESS_MAIN(LinkIntegrationTest)
#include "tst_linkintegration.moc"
