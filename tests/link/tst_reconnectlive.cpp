// A replug of the adapter while the terminal and its windows run against the virtual ECU on a
// pseudo-terminal behind a stable link: the stream and a running recording carry on, another
// adapter appearing first is never opened, a map read or a burn is never resumed, and Esc, the
// time limit or the choice off end the session with the lost line's box; replugs at odd
// moments (a chattering connector, another program holding the device at its return, the end
// of the program, a table loading). And the port dialog keeps the choice per Com number.
#include "app/MainControls.h"
#include "link/AdapterWatch.h"
#include "link/MemorySerialLine.h"
#include "link/ui/PortSettingsDialog.h"
#include "recording/RecordingReader.h"
#include "support/ProgrammerFixture.h"
#include "support/TableAdapterDirectory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

namespace {

enum class During { Stream, Recording, MapRead, Burn };
enum class Identities { System, Table, Clone };
enum class End { Returns, Esc, Timeout, Off };

// What comes before the terminal: the adapters' links and the identities a table gives them.
struct Adapters
{
    QTemporaryDir links;
    QString a = links.filePath(QStringLiteral("ttyUSB0"));
    QString b = links.filePath(QStringLiteral("ttyUSB1"));
    TableAdapterDirectory table;
};

// The terminal on Com 1, the link of the virtual ECU's first adapter (and the second one's
// link, when there is one, beside it), with the reconnect choice stored for Com 1 and the
// identities from the system or the table.
struct Replug : Adapters, Programmer
{
    Replug(const QStringList &faults, const QStringList &more, bool second, Identities identities,
           const PortPreferences::Reconnect &choice)
        : Programmer(faults,
                     more + QStringList{"--link", a} +
                         (second ? QStringList{"--second-adapter", b} : QStringList{}),
                     [this, identities, choice] {
                         qputenv("QUORVANTA_COM1", a.toLocal8Bit());
                         PortPreferences::storeReconnect(1, choice);
                         if (identities == Identities::System)
                             return;
                         table.add(a, QStringLiteral("A1"), 0x0403, 0x6001);
                         table.add(b, QStringLiteral("B7"), 0x0403, 0x6001);
                         table.watched = {links.path()};
                         if (identities == Identities::Clone) {
                             table.add(QStringLiteral("/dev/ttyQV9"), QStringLiteral("A1"), 0x0403,
                                       0x6001);
                             table.setPresent(QStringLiteral("/dev/ttyQV9"), true);
                         }
                         terminal.session().adapterWatch().setDirectory(&table);
                     })
    {
    }
    LinkSession &session() { return terminal.session(); }
    QString reconnectStatus() const
    {
        return window.findChild<QLabel *>(MainControls::reconnectStatus)->text();
    }
    QStringList lostBoxes() const
    {
        QStringList boxes;
        for (const auto &m : op.messages())
            if (m.text.startsWith(QStringLiteral("The connection to the ECU on Com 1")))
                boxes << m.text;
        return boxes;
    }
};

} // namespace

Q_DECLARE_METATYPE(During)
Q_DECLARE_METATYPE(Identities)
Q_DECLARE_METATYPE(End)

class ReconnectLiveTest : public QObject
{
    Q_OBJECT
private slots:
    void replugs_data();
    void replugs();
    void oddMoments_data();
    void oddMoments();
    void theChoiceIsKeptPerComNumber();
};

void ReconnectLiveTest::replugs_data()
{
    QTest::addColumn<During>("during");
    QTest::addColumn<Identities>("identities");
    QTest::addColumn<bool>("second"); // another adapter appears while the first is away
    QTest::addColumn<End>("end");
    QTest::addColumn<QString>("boxSays"); // empty: no box, the adapter came back
    const QString lost = QStringLiteral("was lost: the adapter was unplugged");
    QTest::newRow("stream") << During::Stream << Identities::System << false << End::Returns
                            << QString();
    QTest::newRow("recording") << During::Recording << Identities::System << false << End::Returns
                               << QString();
    QTest::newRow("another adapter first, by name")
        << During::Stream << Identities::System << true << End::Returns << QString();
    QTest::newRow("another adapter first, by serial number")
        << During::Stream << Identities::Table << true << End::Returns << QString();
    QTest::newRow("a clone present") << During::Stream << Identities::Clone << false << End::Returns
                                     << "It was not reconnected: ";
    QTest::newRow("map read") << During::MapRead << Identities::System << false << End::Returns
                              << lost;
    QTest::newRow("burn") << During::Burn << Identities::System << false << End::Returns << lost;
    QTest::newRow("Esc") << During::Stream << Identities::System << false << End::Esc << lost;
    QTest::newRow("time limit") << During::Stream << Identities::System << false << End::Timeout
                                << lost;
    QTest::newRow("the choice off")
        << During::Stream << Identities::System << false << End::Off << lost;
}

void ReconnectLiveTest::replugs()
{
    QFETCH(During, during);
    QFETCH(Identities, identities);
    QFETCH(bool, second);
    QFETCH(End, end);
    QFETCH(QString, boxSays);
    // "*", 253, 254, 225, 226: the cable goes as block 2 is asked for; "*", 253, two reads,
    // the erase, block 1 and 20 bytes of block 2: inside the burn.
    const QStringList faults = during == During::MapRead ? QStringList{"hangup-after=5"}
                               : during == During::Burn  ? QStringList{"hangup-after=302"}
                                                         : QStringList{};
    const bool transfer = during == During::MapRead || during == During::Burn;
    QStringList more{"--baud", transfer ? "500000" : "19200"};
    Replug p(faults, more, second, identities, {end != End::Off, end == End::Timeout ? 1 : 60});
    QVERIFY(p.session().receiver().screenReady());
    LinkSession &session = p.session();
    QCOMPARE(session.adapterIdentity().isNull(), end == End::Off);

    // The line is lost.
    qint64 sentBefore = 0;
    QString recording;
    if (during == During::Recording) {
        p.terminal.recorder().setFolder(p.dir.filePath(QStringLiteral("recordings")));
        QVERIFY(p.terminal.recorder().start());
        recording = p.terminal.recorder().path();
        QTRY_VERIFY(p.terminal.recorder().records() >= 10);
    }
    if (during == During::MapRead) {
        QVERIFY(p.open(MainControls::saveMapsEntry));
        p.click(ProgrammerControls::readMapButton);
        QCOMPARE(p.status(), QStringLiteral("<- Read E.C.U. MAP FAIL ->"));
    } else if (during == During::Burn) {
        QVERIFY(p.open(MainControls::saveMapsEntry));
        p.click(ProgrammerControls::readMapButton);
        QCOMPARE(p.status(), QStringLiteral("<- Read E.C.U. MAP O.K. ->"));
        p.op.questionAnswers << true;
        p.click(ProgrammerControls::burnButton);
        QCOMPARE(p.status(), QStringLiteral("Programming FAIL !!!!"));
    } else {
        // Away for a second when it comes back; else longer than any wait here.
        const int away = end == End::Returns || end == End::Off ? 1 : 600;
        // The screens sent on the old line, counted in the same breath as the unplug.
        sentBefore = p.sim.ask(QStringLiteral("unplug %1\ncount").arg(away),
                               QStringLiteral("sent: (\\d+) screens"));
        QVERIFY(sentBefore > 0);
    }
    QTRY_VERIFY(!p.line.isOpen());
    // (A wait of a second may be over already on a busy machine: that row only looks at its end.)
    const bool waits = boxSays.isEmpty() || end == End::Esc;
    if (end != End::Timeout)
        QCOMPARE(session.reconnecting(), waits);
    QVERIFY(!session.linkConnected());
    if (waits) {
        QTRY_COMPARE(p.reconnectStatus(),
                     QStringLiteral("Waiting for %1 to come back... (Esc to stop)").arg(p.a));
        QVERIFY(p.lostBoxes().isEmpty());
    }

    // Its end.
    if (end == End::Esc) {
        p.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        QTest::keyClick(p.window.windowHandle(), Qt::Key_Escape);
    }
    if (!boxSays.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!p.lostBoxes().isEmpty(), 30000);
        QVERIFY(!session.reconnecting());
        QCOMPARE(p.reconnectStatus(), QString());
        QCOMPARE(p.lostBoxes().size(), 1);
        QVERIFY2(p.lostBoxes().first().contains(boxSays), qPrintable(p.lostBoxes().first()));
        QCOMPARE(p.lostBoxes().first().contains("not reconnected"),
                 identities == Identities::Clone);
        if (end != End::Returns && end != End::Off)
            return; // the adapter is away for minutes
        // The adapter comes back, and is left alone: nothing more goes to the ECU.
        QVERIFY(p.sim.waitForNewDevice());
        const qsizetype received = p.received().size();
        QTest::qWait(AdapterWatch::defaultGoneGraceMs + 2 * AdapterWatch::backstopMs);
        QVERIFY(!p.line.isOpen());
        QCOMPARE(session.reconnects(), 0);
        QCOMPARE(p.received().size(), received);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(session.reconnects() == 1, 30000);
    QVERIFY(p.line.isOpen());
    QCOMPARE(p.reconnectStatus(), QStringLiteral("1 reconnect"));
    QTRY_VERIFY(session.receiver().screenReady());
    QVERIFY(p.op.messages().isEmpty());
    QTRY_COMPARE(p.received().count('*'), 2); // the stream asked for again
    if (second)
        QCOMPARE(p.sim.secondAdapterBytes(), 0);
    if (during != During::Recording)
        return;

    // The recording: one file, the time away a pause, every screen sent after the return.
    const qint64 records = p.terminal.recorder().records();
    QTRY_VERIFY(p.terminal.recorder().records() >= records + 20);
    const qint64 sentAfter =
        p.sim.ask(QStringLiteral("pause 1000\ncount"), QStringLiteral("sent: (\\d+) screens")) -
        sentBefore;
    // The silence ends the session (the watchdog), and with it the recording.
    QTRY_VERIFY_WITH_TIMEOUT(!p.terminal.recorder().recording(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.terminal.recorder().finishing(), 20000);
    QCOMPARE(p.terminal.recorder().path(), recording);
    QCOMPARE(QDir(p.dir.filePath(QStringLiteral("recordings"))).entryList(QDir::Files).size(), 1);
    const RecordingData data = RecordingReader::read(recording);
    QCOMPARE(data.skippedLines, 0);
    qsizetype gapAt = 0;
    for (qsizetype i = 1; i < data.size(); ++i)
        if (data.timeMs[i] - data.timeMs[i - 1] > data.timeMs[gapAt + 1] - data.timeMs[gapAt])
            gapAt = i - 1;
    const double gap = data.timeMs[gapAt + 1] - data.timeMs[gapAt];
    QVERIFY2(gap >= 1000, qPrintable(QString::number(gap)));
    QVERIFY(data.pauseAfter(gapAt)); // the viewer shows a pause there
    QCOMPARE(data.size() - gapAt - 1, sentAfter);
}

enum class Odd { RapidReplugs, HeldAtItsReturn, ExitWhileWaiting, TableViewLoading };
Q_DECLARE_METATYPE(Odd)

void ReconnectLiveTest::oddMoments_data()
{
    QTest::addColumn<Odd>("odd");
    QTest::newRow("rapid replugs") << Odd::RapidReplugs;
    QTest::newRow("held by another program at its return") << Odd::HeldAtItsReturn;
    QTest::newRow("the program ends while waiting") << Odd::ExitWhileWaiting;
    QTest::newRow("pulled while T loads the table") << Odd::TableViewLoading;
}

void ReconnectLiveTest::oddMoments()
{
    QFETCH(Odd, odd);
    Replug p({}, {"--baud", "19200"}, false, Identities::System, {true, 60});
    LinkSession &session = p.session();
    QVERIFY(session.receiver().screenReady());
    p.terminal.recorder().setFolder(p.dir.filePath(QStringLiteral("recordings")));
    QVERIFY(p.terminal.recorder().start());
    QTRY_VERIFY(p.terminal.recorder().records() >= 5);
    switch (odd) {
    case Odd::RapidReplugs: // a connector that chatters
        for (int i = 0; i < 12; ++i) {
            p.sim.command(QStringLiteral("unplug 0.0%1").arg(i % 9 + 1));
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 150)));
        }
        break;
    case Odd::HeldAtItsReturn: { // a modem manager probes the new device first
        p.sim.command(QStringLiteral("unplug 0.5"));
        QTRY_VERIFY(session.reconnecting());
        QVERIFY(p.sim.waitForNewDevice());
        QSerialPort other;
        other.setPortName(p.a);
        QVERIFY(other.open(QIODevice::ReadWrite));
        QTRY_VERIFY_WITH_TIMEOUT(p.reconnectStatus().contains("another program is using"), 10000);
        QVERIFY(session.reconnecting());
        other.close();
        break;
    }
    case Odd::ExitWhileWaiting:
        p.sim.command(QStringLiteral("unplug 600"));
        QTRY_VERIFY(session.reconnecting());
        p.window.close();
        QVERIFY(!session.reconnecting());
        QVERIFY(!p.line.isOpen());
        QVERIFY(!p.terminal.recorder().recording());
        QVERIFY(p.op.messages().isEmpty());
        return;
    case Odd::TableViewLoading:
        QTimer::singleShot(20, [&] { p.sim.command(QStringLiteral("unplug 0.5")); });
        p.window.activateWindow();
        QTest::keyClick(p.window.windowHandle(), Qt::Key_T);
        break;
    }
    // Back, the recording still the one file, nothing said in a box.
    QTRY_VERIFY_WITH_TIMEOUT(
        p.line.isOpen() && !session.reconnecting() && session.reconnects() >= 1, 30000);
    const QString path = p.terminal.recorder().path();
    const qint64 records = p.terminal.recorder().records();
    QTRY_VERIFY(p.terminal.recorder().records() > records + 5);
    QVERIFY(p.terminal.recorder().recording());
    QCOMPARE(p.terminal.recorder().path(), path);
    QVERIFY(p.op.messages().isEmpty());
    QVERIFY2(QRegularExpression("^\\d+ reconnects?$").match(p.reconnectStatus()).hasMatch(),
             qPrintable(p.reconnectStatus()));
}

void ReconnectLiveTest::theChoiceIsKeptPerComNumber()
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    MemorySerialLine line;
    ScriptedOperator op;
    LinkSession session(line, op);
    const auto show = [&] {
        auto *dialog = new PortSettingsDialog(session, op);
        dialog->show();
        return dialog;
    };
    const auto box = [](QWidget *d) { return d->findChild<QCheckBox *>("chkReconnect"); };
    const auto seconds = [](QWidget *d) { return d->findChild<QSpinBox *>("spnReconnectSeconds"); };
    const auto port = [](QWidget *d) { return d->findChild<QComboBox *>("cboPort"); };

    PortSettingsDialog *dialog = show();
    QVERIFY(!box(dialog)->isChecked());
    QCOMPARE(seconds(dialog)->value(), 60);
    port(dialog)->setCurrentIndex(1); // Com2
    QTest::mouseClick(box(dialog), Qt::LeftButton, {}, QPoint(5, box(dialog)->height() / 2));
    seconds(dialog)->setValue(5);
    port(dialog)->setCurrentIndex(0); // Com1 keeps its own
    QVERIFY(!box(dialog)->isChecked());
    QVERIFY(!seconds(dialog)->isEnabled());
    port(dialog)->setCurrentIndex(1);
    QVERIFY(box(dialog)->isChecked());
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    QCOMPARE(PortPreferences::storedReconnect(2).on, true);
    QCOMPARE(PortPreferences::storedReconnect(2).timeoutSeconds, 5);
    QCOMPARE(PortPreferences::storedReconnect(1).on, false);

    // Shown again as stored; Cancel keeps it.
    dialog = show();
    port(dialog)->setCurrentIndex(1);
    QVERIFY(box(dialog)->isChecked());
    QCOMPARE(seconds(dialog)->value(), 5);
    box(dialog)->setChecked(false);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    QCOMPARE(PortPreferences::storedReconnect(2).on, true);

    // A session on Com 2 takes its adapter's identity at Connect; on Com 1 it does not.
    QVERIFY(line.setCommPort(2));
    session.connectLink();
    QVERIFY(!session.adapterIdentity().isNull());
    session.disconnectLink();
    QVERIFY(line.setCommPort(1));
    session.connectLink();
    QVERIFY(session.adapterIdentity().isNull());
}

QTEST_MAIN(ReconnectLiveTest)
#include "tst_reconnectlive.moc"
