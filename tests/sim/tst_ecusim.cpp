// The virtual ECU, talked to over its real pseudo-terminal.
#include "common/Wait.h"
#include "support/SimProcess.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Tests that read screens after keys run the line at its fastest rate: at "--baud 0" the
// pseudo-terminal's buffer holds dozens of screens sent before the key was read.

// The far end of the simulator's line, read and written raw.
class EcuLink
{
public:
    // && short-circuits: the rate is set only on a port that opened, and either step failing fails
    // the open.
    bool open(const QString &device)
    {
        m_port.setPortName(device);
        return m_port.open(QIODevice::ReadWrite) && m_port.setBaudRate(500000);
    }
    void send(const QByteArray &bytes)
    {
        m_port.write(bytes);
        // The result is ignored, so a write still pending after 100 ms is not reported.
        m_port.waitForBytesWritten(100);
    }
    void sendByte(int b) { send(QByteArray(1, char(b))); }
    // Collects bytes until `count` have come or `rounds` wait rounds have passed.
    QByteArray read(int count, int rounds = 200000)
    {
        // Each round appends all that is available. At most count bytes are returned and the rest
        // stay buffered for the next read or nextScreen. On timeout fewer come back, possibly
        // none.
        waitUntil(
            [&] {
                m_buffer += m_port.readAll();
                return m_buffer.size() >= count;
            },
            rounds);
        const QByteArray out = m_buffer.left(count);
        m_buffer.remove(0, out.size());
        return out;
    }
    // Waits for the line to be quiet, then drops what came.
    void drain()
    {
        // The condition is never true, so all 8000 rounds always run before both the port and the
        // buffer are emptied.
        waitUntil([] { return false; }, 8000);
        m_port.readAll();
        m_buffer.clear();
    }
    // The next whole screen: its text (positions from 1 at index 0) and its REF text.
    bool nextScreen(QByteArray &text, QByteArray &ref, int rounds = 400000)
    {
        // A screen is framed by 0x01 and 0x04, and bytes before its 0x01 are thrown away. Inside
        // it, REF text between 0x02 and 0x03 is cut out. For example, "xx\x01AB\x02R\x03C\x04"
        // gives text "AB" followed by "C", and ref "R". On timeout, text and ref keep their
        // earlier values.
        const WaitResult r = waitUntil(
            [&] {
                m_buffer += m_port.readAll();
                const qsizetype start = m_buffer.indexOf('\x01');
                if (start < 0)
                    return false;
                // The search starts at the frame's start, so a 0x04 left over from a partial
                // screen before it is not taken as the end.
                const qsizetype end = m_buffer.indexOf('\x04', start);
                if (end < 0)
                    return false;
                QByteArray screen = m_buffer.mid(start + 1, end - start - 1);
                m_buffer.remove(0, end + 1);
                ref.clear();
                const qsizetype r1 = screen.indexOf('\x02');
                const qsizetype r2 = screen.indexOf('\x03');
                // A 0x03 that comes before the 0x02 leaves everything in the text and ref empty.
                if (r1 >= 0 && r2 > r1) {
                    ref = screen.mid(r1 + 1, r2 - r1 - 1);
                    screen.remove(r1, r2 - r1 + 1);
                }
                text = screen;
                return true;
            },
            rounds);
        return r.met;
    }
    // A screen built after this call: the one on the line and the one queued behind it are
    // passed over.
    bool freshScreen(QByteArray &text, QByteArray &ref)
    {
        m_buffer += m_port.readAll();
        m_buffer.clear();
        // && stops at the first timeout and returns false; otherwise text and ref hold the third
        // screen.
        return nextScreen(text, ref) && nextScreen(text, ref) && nextScreen(text, ref);
    }
    // Exposed so a test can connect to the port's error signal and close it.
    QSerialPort &port() { return m_port; }

private:
    QSerialPort m_port;
    QByteArray m_buffer;
};

// Position p (from 1) of a screen.
char at(const QByteArray &screen, int p)
{
    // Positions follow the screen layout counted from 1, so p = 1 is index 0.
    return screen.at(p - 1);
}

QByteArray field(const QByteArray &screen, int p, int length)
{
    // mid clamps at the end, so a field reaching past a short screen comes back shorter or empty.
    return screen.mid(p - 1, length);
}

int checksum(const QByteArray &data)
{
    // The bytes are summed unsigned, so a char above 127 counts as 128 to 255: bytes 200 and 100
    // give 300 % 256 = 44.
    int sum = 0;
    for (const char c : data)
        sum += quint8(c);
    return sum % 256;
}

} // namespace

// Each slot starts its own simulator process and opens the far end of its line, so no state passes
// between tests.
class EcuSimTest : public QObject
{
    Q_OBJECT
private slots:
    void streamsFramedScreensWithFieldsInPlace();
    void shortScreensStopBeforeTheLongFields();
    void programmerNavigationAndEdits();
    void mapBlockScreenAndEcuLog();
    void setupWalkForScreenCaptures();
    void transferReadBurnVerifyAndPersist();
    void flashPagesIdentityAndCaptureScreens();
    void faults_data();
    void faults();
    void hangUpClosesTheLineAndComesBack();
    void scriptCommandsMoveTheEngine();
    void pacesBytesAtTheLineRate();
};

void EcuSimTest::streamsFramedScreensWithFieldsInPlace()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "0"}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    link.send("*");
    QByteArray s, ref;
    // The first screen is skipped; only the second is checked.
    QVERIFY(link.nextScreen(s, ref));
    QVERIFY(link.nextScreen(s, ref));
    QCOMPARE(s.size(), 87);
    QCOMPARE(at(s, 1), 'A');
    QCOMPARE(at(s, 4), 'M');
    // Positions 2 and 3 hold a site from 1 to 16 offset by 47, so the raw byte lies from '0' (48)
    // to '?' (63).
    QVERIFY(at(s, 2) - 47 >= 1 && at(s, 2) - 47 <= 16);
    QVERIFY(at(s, 3) - 47 >= 1 && at(s, 3) - 47 <= 16);
    // The error count from the "errors" script command shows in the low bits here, as 64 | 3 in
    // scriptCommandsMoveTheEngine.
    QCOMPARE(at(s, 37), char(64)); // every sensor fine
    QCOMPARE(at(s, 76), char(0x41));
    QCOMPARE(at(s, 70) - 47, 33); // the main screen names the 32 setup pages
    QCOMPARE(field(s, 27, 2), QByteArray("VW"));
    // The framing bytes are 1 to 4, so a byte of 4 or less, 0 included, means the framing leaked
    // into the text.
    for (const char c : s)
        QVERIFY2(quint8(c) > 4, "no framing byte inside a screen");
    QVERIFY(ref.isEmpty());

    link.send("q");
    // drain drops what was already in flight after "q", so the short wait that follows sees only
    // new screens.
    link.drain();
    QVERIFY(!link.nextScreen(s, ref, 20000)); // "q" stopped the stream
    link.send("*");
    QVERIFY(link.nextScreen(s, ref));
}

void EcuSimTest::shortScreensStopBeforeTheLongFields()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "0", "--short-screens", "--ecu-type", "4"}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    link.send("*");
    QByteArray s, ref;
    QVERIFY(link.nextScreen(s, ref));
    // Short screens are 78 bytes instead of 87, and position 1 shows the E.C.U. type given on the
    // command line.
    QCOMPARE(s.size(), 78);
    QCOMPARE(at(s, 1), '4');
}

void EcuSimTest::programmerNavigationAndEdits()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000"}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    // "t" selects the screen whose letter shows at position 4.
    link.send("*t");
    QByteArray s, ref;
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 4), 'T');
    QCOMPARE(ref.size(), 80); // 16 split fields of 5
    // Positions 69 and 70 hold a row and a column, each offset by 47. Each "C" moves the row up
    // one, from 1 to 3, and "D" moves it back one.
    QCOMPARE(at(s, 69) - 47, 1);
    QCOMPARE(at(s, 70) - 47, 1);

    link.send("CC");
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 69) - 47, 3);
    link.send("D");
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 69) - 47, 2);

    // Edits need PROG mode.
    const QByteArray before = field(s, 16, 5);
    // Outside PROG mode "=" leaves the value at positions 16 to 20 as it was.
    link.send("=");
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(field(s, 16, 5), before);
    link.send("p");
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(field(s, 27, 2), QByteArray("PG"));
    // The two presses together raise the value by 0.10; QCOMPARE on doubles compares with a
    // tolerance.
    link.send("==");
    QVERIFY(link.freshScreen(s, ref));
    const double edited = field(s, 16, 5).toDouble();
    QCOMPARE(edited, before.toDouble() + 0.10);
    // REF field 2 starts at index 5: a marker, then two whole digits and two decimals, so a REF
    // field "=1234" would match the screen's "12.34".
    QCOMPARE(ref.mid(5 + 1, 2) + "." + ref.mid(5 + 3, 2), field(s, 16, 5)); // REF field 2
    link.send(".");
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 70) - 47, 2);
    // After byte 127 the marker before the field reads '=' both on the screen (position 15) and in
    // REF field 2 (index 5).
    link.send(QByteArray(1, char(127)));
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 15), '=');
    QCOMPARE(ref.at(5), '=');

    link.send("i");
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 4), 'i');
    QCOMPARE(ref.size(), 48); // degrees: 16 fields of 3
}

void EcuSimTest::mapBlockScreenAndEcuLog()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000"}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    link.send("*");
    QByteArray s, ref;
    QVERIFY(link.nextScreen(s, ref));
    link.send("z");
    bool seen = false;
    // Screens built before "z" was read are still queued, so up to 50 are passed before the 'z'
    // screen must appear.
    for (int i = 0; i < 50 && !seen; ++i) {
        QVERIFY(link.nextScreen(s, ref));
        seen = at(s, 4) == 'z';
    }
    QVERIFY(seen);
    // 256 cells of 5 characters each; each cell's first character is checked.
    QCOMPARE(ref.size(), 1280);
    for (int r = 0; r < 256; ++r)
        QVERIFY(ref.at(r * 5) == ' ' || ref.at(r * 5) == '=');

    link.send("~");
    bool busy = false;
    seen = false;
    // The log runs over many screens: "DataLog" must show at positions 30 to 36 during it, and the
    // 'L' screen must come after it.
    for (int i = 0; i < 2000 && !seen; ++i) {
        QVERIFY(link.nextScreen(s, ref));
        busy = busy || field(s, 30, 7) == "DataLog";
        seen = at(s, 4) == 'L';
    }
    QVERIFY(busy);
    QVERIFY(seen);
    QCOMPARE(ref.count('#'), 36);
    QCOMPARE(ref.count('\''), 36);
    QCOMPARE(ref.indexOf('\''), 35); // "#" then 34 characters then the apostrophe
}

void EcuSimTest::setupWalkForScreenCaptures()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000"}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    link.send("*tM");
    QByteArray s, ref;
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 4), 'M');
    // The raw value is 80 after the 47 offset, one more than the 32 pages.
    QCOMPARE(at(s, 70) - 47 - 1, 32); // the number of setup pages, plus one
    link.send("B");
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 4), 'S');
    QCOMPARE(at(s, 70) - 47, 1);
    QCOMPARE(at(s, 69) - 47, 1);
    QVERIFY(ref.isEmpty());
    const QByteArray first = field(s, 5, 16);
    link.send("CC");
    QVERIFY(link.freshScreen(s, ref));
    QCOMPARE(at(s, 69) - 47, 3);
    // Moving to row 3 changes the text at positions 5 to 20, while positions 21 to 25 read
    // "Setup".
    QVERIFY(field(s, 5, 16) != first);
    QCOMPARE(field(s, 21, 5), QByteArray("Setup"));
    link.send("B");
    QVERIFY(link.freshScreen(s, ref));
    // A second "B" moves to page 2 and puts the row back at 1.
    QCOMPARE(at(s, 70) - 47, 2);
    QCOMPARE(at(s, 69) - 47, 1);
}

void EcuSimTest::transferReadBurnVerifyAndPersist()
{
    QTemporaryDir dir;
    const QString memory = dir.filePath("ecu.mem");
    QByteArray changed;
    {
        SimProcess sim;
        // The first process is ended with its block, so the second one below starts from the same
        // memory file.
        QVERIFY(sim.start({"--baud", "0", "--memory", memory}));
        EcuLink link;
        QVERIFY(link.open(sim.device()));
        link.sendByte(253);
        // Drops whatever the line carried before the request, so the read below starts with the
        // answer.
        link.drain();
        link.sendByte(226);
        // 258 bytes: 256 data bytes, their checksum, then the request byte echoed.
        const QByteArray answer = link.read(258);
        QCOMPARE(answer.size(), 258);
        QCOMPARE(quint8(answer.at(256)), checksum(answer.left(256)));
        QCOMPARE(quint8(answer.at(257)), 226);

        // Erase, then write block 2 back with changes, each byte echoed.
        for (const int c : {193, 195}) {
            link.sendByte(c);
            QCOMPARE(quint8(link.read(1).at(0)), c);
        }
        link.sendByte(225);
        QCOMPARE(quint8(link.read(258).at(0)), 255); // erased memory reads 255
        link.sendByte(242);
        QCOMPARE(quint8(link.read(1).at(0)), 242);
        changed = answer.left(256);
        changed[0] = char(7);
        changed[255] = char(252); // a data byte that looks like a command
        // Sent one byte at a time, each echo read before the next byte goes.
        for (const char b : changed) {
            link.send(QByteArray(1, b));
            QCOMPARE(link.read(1), QByteArray(1, b));
        }
        for (const int c : {193, 194}) {
            link.sendByte(c);
            QCOMPARE(quint8(link.read(1).at(0)), c);
        }
        link.sendByte(226);
        // Reading after the second pair of commands returns the changed bytes, 252 included.
        QCOMPARE(link.read(258).left(256), changed);
    }
    // The burn survives a restart.
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "0", "--memory", memory}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    link.sendByte(253);
    link.sendByte(226);
    QCOMPARE(link.read(258).left(256), changed);
    // 252 resumes the screen stream.
    link.sendByte(252);
    QByteArray s, ref;
    QVERIFY(link.nextScreen(s, ref));
}

void EcuSimTest::flashPagesIdentityAndCaptureScreens()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "0"}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    link.sendByte(253);
    link.sendByte(254);
    // The identity answer is 51 bytes; only its first nine are checked.
    const QByteArray id = link.read(51);
    QCOMPARE(id.size(), 51);
    QCOMPARE(id.left(9), QByteArray("Quorvanta"));

    QByteArray pages[2];
    for (int p : {0, 5}) {
        // The page number goes into the second byte as 176 + p, and each of the five bytes is
        // echoed before the next is sent.
        for (int c : {250, 176 + p, 0, 31, 32}) {
            link.sendByte(c);
            QCOMPARE(quint8(link.read(1).at(0)), c);
        }
        link.sendByte(233);
        // 1026 bytes: 1024 data bytes, their checksum, then one more byte.
        const QByteArray answer = link.read(1026);
        QCOMPARE(answer.size(), 1026);
        QCOMPARE(quint8(answer.at(1024)), checksum(answer.left(1024)));
        // Pages 0 and 5 are kept in slots 0 and 1.
        pages[p ? 1 : 0] = answer.left(1024);
    }
    QVERIFY(pages[0] != pages[1]);

    link.send("$");
    // These screens are 30 raw bytes and are read without framing; positions 25 and 26 carry a
    // two-digit number.
    QByteArray screen = link.read(30);
    QCOMPARE(screen.size(), 30);
    QCOMPARE(screen.mid(25, 2), QByteArray("01"));
    const QByteArray first = screen.mid(3, 16);
    link.send("}");
    QVERIFY(link.read(30).mid(3, 16) != first);
    link.send("{");
    QCOMPARE(link.read(30).mid(25, 2), QByteArray("02"));
}

void EcuSimTest::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("expectedLength");
    // expectedByte -2 or -3 asks for a checksum check at checkIndex instead of a fixed byte.
    QTest::addColumn<int>("checkIndex"); // -1: no byte to check
    QTest::addColumn<int>("expectedByte");
    QTest::newRow("silence") << "silence" << QByteArray("\xFE") << 0 << -1 << 0;
    QTest::newRow("drop every") << "drop=193" << QByteArray("\xC1") << 0 << -1 << 0;
    // With three requests and the second dropped, two echoes come back.
    QTest::newRow("drop second") << "drop=193:2" << QByteArray("\xC1\xC1\xC1") << 2 << -1 << 0;
    // The echo is the request with its low bit flipped: 193 ^ 1 = 192.
    QTest::newRow("wrong echo") << "wrong-echo=193" << QByteArray("\xC1") << 1 << 0 << (193 ^ 1);
    // 52 is the 51-byte identity answer plus one byte.
    QTest::newRow("extra byte") << "extra-byte=254" << QByteArray("\xFE") << 52 << -1 << 0;
    QTest::newRow("bad checksum") << "bad-checksum=3" << QByteArray("\xE3") << 258 << 256 << -2;
    QTest::newRow("bad flash checksum")
        << "bad-checksum=flash=0" << QByteArray::fromHex("FAB0001F20E9") << 1031 << 1029 << -3;
    QTest::newRow("wrong data echo")
        << "wrong-data-echo=1:2" << QByteArray("\xF1\x0A\x0B\x0C") << 4 << 3 << (0x0C ^ 0xFF);
}

void EcuSimTest::faults()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, request);
    QFETCH(int, expectedLength);
    QFETCH(int, checkIndex);
    QFETCH(int, expectedByte);
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "0", "--fault", fault}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    link.sendByte(253);
    link.send(request);
    // One byte more than expected is asked for, with a short wait, so the timeout and the size
    // check prove that nothing further came.
    const QByteArray answer = link.read(expectedLength + 1, 15000);
    QCOMPARE(answer.size(), expectedLength);
    // The checksum is one above the data sum, wrapping: a sum of 44 expects 45, and 255 expects 0.
    if (expectedByte == -2) // checksum one off the data sum
        QCOMPARE(quint8(answer.at(checkIndex)), (checksum(answer.left(256)) + 1) % 256);
    else if (expectedByte == -3)
        QCOMPARE(quint8(answer.at(checkIndex)), (checksum(answer.mid(5, 1024)) + 1) % 256);
    else if (checkIndex >= 0)
        QCOMPARE(quint8(answer.at(checkIndex)), expectedByte);
}

void EcuSimTest::hangUpClosesTheLineAndComesBack()
{
    SimProcess sim;
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("ecu");
    QVERIFY(sim.start({"--baud", "0", "--link", linkPath, "--fault", "hangup-after=3"}));
    // The link is a symbolic link to the pseudo-terminal the simulator reports.
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), sim.device());
    EcuLink link;
    QVERIFY(link.open(linkPath));
    int errors = 0;
    QObject::connect(&link.port(), &QSerialPort::errorOccurred,
                     [&](QSerialPort::SerialPortError e) {
                         if (e != QSerialPort::NoError) {
                             ++errors;
                             // The port is closed on the first error.
                             link.port().close();
                         }
                     });
    link.send("*ab");
    QVERIFY(waitUntil(
                [&] {
                    // Read only while open, since the error handler may already have closed the
                    // port.
                    if (link.port().isOpen())
                        link.port().readAll();
                    return errors > 0;
                },
                400000)
                .met);
    // The same link path then leads to the new pseudo-terminal.
    QVERIFY(sim.waitForNewDevice());
    EcuLink again;
    QVERIFY(again.open(linkPath));
    again.send("*");
    QByteArray s, ref;
    QVERIFY(again.nextScreen(s, ref));
}

void EcuSimTest::scriptCommandsMoveTheEngine()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000", "--fault", "bad-type"}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    sim.command("rpm 3320");
    sim.command("load 12");
    sim.command("water 95");
    sim.command("errors 3");
    link.send("*");
    QByteArray s, ref;
    QVERIFY(link.freshScreen(s, ref));
    // The "bad-type" fault makes position 1 read 'B'.
    QCOMPARE(at(s, 1), 'B');
    // 3320 is 3 thousands and 320, which is 5.12 sixteenths of a thousand, shown as "5".
    QCOMPARE(field(s, 40, 2), QByteArray("35")); // 3 thousand and 5 sixteenths
    QCOMPARE(field(s, 42, 3), QByteArray(" 12"));
    QCOMPARE(field(s, 49, 3), QByteArray(" 95"));
    QCOMPARE(at(s, 37), char(64 | 3));
    // Long enough a silence that a slow (instrumented) build still drains and waits inside it.
    sim.command("pause 3");
    QTest::qWait(100); // the command is read between two of the ECU's loops
    link.drain();
    // The short wait falls inside the pause, and the full wait then gets a screen once the pause
    // ends.
    QVERIFY(!link.nextScreen(s, ref, 4000));
    QVERIFY(link.nextScreen(s, ref));
}

void EcuSimTest::pacesBytesAtTheLineRate()
{
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "19200"}));
    EcuLink link;
    QVERIFY(link.open(sim.device()));
    link.send("*");
    // The first 200 bytes are read before the clock starts, so start-up does not count in the
    // rate.
    link.read(200); // the stream is running
    QElapsedTimer clock;
    clock.start();
    // At 19200 baud with ten bits per byte, 1920 bytes take one second.
    const QByteArray got = link.read(1920);
    // Never faster than the line: a second's bytes take at least nine tenths of a second.
    // A loaded machine may only make them slower, so the lower side asks that they all came.
    QCOMPARE(got.size(), 1920);
    const double perSecond = got.size() * 1000.0 / double(clock.elapsed());
    // The bound is 2112 bytes a second; the rate is printed when it is exceeded.
    QVERIFY2(perSecond < 1920 * 1.1, qPrintable(QString::number(perSecond)));
}

QTEST_GUILESS_MAIN(EcuSimTest)
#include "tst_ecusim.moc"
