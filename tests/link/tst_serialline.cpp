/*
 * Checks the serial line layer in three groups: the settings strings, port rules and Com-number
 * lookup, using the in-memory line; the one-character-per-event delivery, including events raised
 * while a handler runs; and the Qt-backed line against a pseudo-terminal pair. The real-line group
 * covers byte transparency, line rates, flushing on close, open failures and their reasons, and
 * hang-up. initTestCase points native user-scope settings at a temporary folder once. init then
 * clears the user settings and the Com 3 override, so each test starts from the defaults. Every
 * real-line test reaches its pty by setting the Com 3 environment override to the pty's slave path
 * before opening port 3.
 */
#include "common/UserSettings.h"
#include "common/Wait.h"
#include "link/MemorySerialLine.h"
#include "link/PortSettings.h"
#include "link/QtSerialLine.h"
#include "link/SerialDevices.h"
#include "support/PtyPair.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class SerialLineTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void settingsStrings_data();
    void settingsStrings();
    void defaultsAndPortRules();
    void resolvesComPorts();

    void oneCharacterPerEventInOrder();
    void nestedEventsKeepOrder();
    void handlerThatTakesNothingStopsTheEvents();
    void inputLengthZeroTakesAll();

    void realLineCarriesEveryByteBothWays();
    void realLineTextModeDeliversOneCharacterPerEvent();
    void realLineAcceptsLineRates_data();
    void realLineAcceptsLineRates();
    void realLineSendsWhatWasWrittenBeforeClosing();
    void realLineMissingDeviceFailsToOpen();
    void openFailureFromPortErrorAndAccess_data();
    void openFailureFromPortErrorAndAccess();
    void openFailureReasonsNameTheRemedy_data();
    void openFailureReasonsNameTheRemedy();
    void realLineHeldByAnotherProgramIsBusy();
    void realLineHangUpGivesOneErrorAndClosesThePort();

private:
    // Lives as long as the test object, so the settings path set in initTestCase stays valid for
    // every test.
    QTemporaryDir m_settingsDir;
};

void SerialLineTest::initTestCase()
{
    // Runs before any settings are opened, so no test reads or writes the settings of the user
    // running the suite.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void SerialLineTest::init()
{
    // resolvesComPorts stores a Ports/Com3 mapping and sets the environment override. Clearing
    // both here keeps that from leaking into later tests that resolve Com 3.
    openUserSettings()->clear();
    qunsetenv("QUORVANTA_COM3");
}

void SerialLineTest::settingsStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack"); // empty: refused
    // Parity is read back in lower case whatever case was given, so "N" becomes "n".
    QTest::newRow("default") << "19200,N,8,1"
                             << "19200,n,8,1";
    QTest::newRow("lower case") << "38400,e,7,2"
                                << "38400,e,7,2";
    QTest::newRow("one and a half") << "19200,n,8,1.5"
                                    << "19200,n,8,1.5";
    QTest::newRow("fast") << "500000,N,8,1"
                          << "500000,n,8,1";
    // Blanks around each field are dropped: " 115200 , O , 8 , 1 " reads back as "115200,o,8,1".
    QTest::newRow("blanks") << " 115200 , O , 8 , 1 "
                            << "115200,o,8,1";
    QTest::newRow("bad parity") << "19200,X,8,1"
                                << "";
    QTest::newRow("bad data bits") << "19200,N,9,1"
                                   << "";
    QTest::newRow("bad stop bits") << "19200,N,8,3"
                                   << "";
    QTest::newRow("no speed") << ",N,8,1"
                              << "";
    QTest::newRow("too few") << "19200,N,8"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void SerialLineTest::settingsStrings()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    MemorySerialLine line;
    const bool ok = line.setSettings(text);
    QCOMPARE(ok, !readBack.isEmpty());
    // A refused string leaves the settings as they were. For example, "19200,N,9,1" fails and the
    // line still reports the default "19200,n,8,1".
    QCOMPARE(line.settings(), ok ? readBack : QStringLiteral("19200,n,8,1"));
    if (!ok)
        QCOMPARE(line.errorString(), QStringLiteral("Invalid property value"));
}

void SerialLineTest::defaultsAndPortRules()
{
    MemorySerialLine line;
    // A new line is on Com 1 at 19200,n,8,1 and delivers one character per read and per event.
    QCOMPARE(line.commPort(), 1);
    QCOMPARE(line.settings(), QStringLiteral("19200,n,8,1"));
    QCOMPARE(line.inputLength(), 1);
    QCOMPARE(line.receiveThreshold(), 1);
    // Port 0 is refused, and so is handshaking mode 4; mode 2 is accepted.
    QVERIFY(!line.setCommPort(0));
    QVERIFY(!line.setHandshaking(4));
    QVERIFY(line.setHandshaking(2));
    QVERIFY(!line.write("x"));
    QCOMPARE(line.errorString(), QStringLiteral("Port is closed"));
    QVERIFY(line.open());
    // The port number is fixed while the line is open: changing it fails and leaves port 1. A
    // second open of the open line also fails.
    QVERIFY(!line.setCommPort(2));
    QCOMPARE(line.commPort(), 1);
    QVERIFY(!line.open());
    line.close();
    QVERIFY(line.setCommPort(2));
    // Once the device is marked unavailable, open fails and the line stays closed, even after a
    // valid port change.
    line.setDeviceAvailable(false);
    QVERIFY(!line.open());
    QVERIFY(!line.isOpen());
}

void SerialLineTest::resolvesComPorts()
{
#ifndef Q_OS_WIN
    // With no mapping, Com n resolves to /dev/ttyS(n-1), so 3 gives ttyS2. A stored Ports/Com3
    // value overrides that, the environment variable overrides both, and Com 4 still falls back to
    // ttyS3.
    QCOMPARE(SerialDevices::resolve(3), QStringLiteral("/dev/ttyS2"));
    openUserSettings()->setValue("Ports/Com3", "/dev/ttyUSB0");
    QCOMPARE(SerialDevices::resolve(3), QStringLiteral("/dev/ttyUSB0"));
    qputenv("QUORVANTA_COM3", "/dev/pts/9");
    QCOMPARE(SerialDevices::resolve(3), QStringLiteral("/dev/pts/9"));
    QCOMPARE(SerialDevices::resolve(4), QStringLiteral("/dev/ttyS3"));
#endif
}

void SerialLineTest::oneCharacterPerEventInOrder()
{
    MemorySerialLine line;
    QVERIFY(line.open());
    QByteArray seen;
    // The cause passed with the signal must match what eventCause reports while the handler runs.
    connect(&line, &SerialLine::commEvent, this, [&](int cause) {
        QCOMPARE(cause, SerialLine::ReceiveEvent);
        QCOMPARE(line.eventCause(), SerialLine::ReceiveEvent);
        seen += line.read();
    });
    // The literal is split because a hex escape takes every hex digit after it, so "\x01ABC" would
    // be a single character.
    line.feed("\x01"
              "ABC\x04");
    QCOMPARE(seen, QByteArray("\x01"
                              "ABC\x04"));
    QCOMPARE(line.bytesWaiting(), 0);
}

void SerialLineTest::nestedEventsKeepOrder()
{
    // Characters that arrive while a handler runs (it pumps events, as a message box does)
    // are still seen once each, one per event, in arrival order.
    MemorySerialLine line;
    QVERIFY(line.open());
    QByteArray seen;
    bool fedMore = false;
    // fedMore limits the handler to one nested feed. Without it, each event would feed three more
    // bytes and never end.
    connect(&line, &SerialLine::commEvent, this, [&] {
        const QByteArray one = line.read();
        QCOMPARE(one.size(), 1);
        seen += one;
        if (!fedMore) {
            fedMore = true;
            line.feed("XYZ");
        }
    });
    line.feed("ab");
    // 'b' was queued before the handler fed "XYZ", so it is delivered first. Each byte arrives
    // once, and the order matches arrival.
    QCOMPARE(seen, QByteArray("abXYZ"));
}

void SerialLineTest::handlerThatTakesNothingStopsTheEvents()
{
    MemorySerialLine line;
    QVERIFY(line.open());
    int events = 0;
    // This handler never reads. After the first event the same byte is still waiting, so no
    // further events come and all five bytes stay queued.
    connect(&line, &SerialLine::commEvent, this, [&] { ++events; });
    line.feed("12345");
    QCOMPARE(events, 1);
    QCOMPARE(line.bytesWaiting(), 5);
}

void SerialLineTest::inputLengthZeroTakesAll()
{
    MemorySerialLine line;
    QVERIFY(line.open());
    line.setReceiveThreshold(0);
    line.feed("0123456789");
    // An input length of 4 caps one read at four bytes, "0123". Length 0 then takes the remaining
    // six.
    line.setInputLength(4);
    QCOMPARE(line.read(), QByteArray("0123"));
    line.setInputLength(0);
    QCOMPARE(line.read(), QByteArray("456789"));
    QCOMPARE(line.bytesWaiting(), 0);
}

void SerialLineTest::realLineCarriesEveryByteBothWays()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    qputenv("QUORVANTA_COM3", pty.slavePath().toLocal8Bit());
    QtSerialLine line;
    QVERIFY(line.setCommPort(3));
    QVERIFY2(line.open(), qPrintable(line.errorString()));
    line.setReceiveThreshold(0);

    QByteArray all;
    // Every byte value from 0 to 255 goes out and comes back, so any dropped or translated value
    // shows up as a mismatch.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    QVERIFY(line.write(all));
    QCOMPARE(pty.readExactly(256), all);

    QVERIFY(pty.write(all));
    QVERIFY(waitUntil([&] { return line.bytesWaiting() == 256; }, 400000).met);
    // Length 0 makes this single read return all 256 waiting bytes, not just one.
    line.setInputLength(0);
    QCOMPARE(line.read(), all);

    // Text written with codes above 127 goes out as those bytes.
    QVERIFY(line.writeText(QString(QChar(253)) + QChar(252) + u'*'));
    // Characters 253 and 252 leave as the single bytes 0xFD and 0xFC, not as multi-byte UTF-8
    // sequences.
    QCOMPARE(pty.readExactly(3), QByteArray("\xFD\xFC*"));
}

void SerialLineTest::realLineTextModeDeliversOneCharacterPerEvent()
{
    PtyPair pty;
    qputenv("QUORVANTA_COM3", pty.slavePath().toLocal8Bit());
    QtSerialLine line;
    QVERIFY(line.setCommPort(3));
    QVERIFY(line.open());
    QByteArray seen;
    int events = 0;
    connect(&line, &SerialLine::commEvent, this, [&] {
        ++events;
        const QByteArray one = line.read();
        QCOMPARE(one.size(), 1);
        seen += one;
    });
    QByteArray stream;
    // The 2000 bytes cycle through all values nearly eight times. The event count must equal the
    // byte count, so no event carries more than one character.
    for (int i = 0; i < 2000; ++i)
        stream += char(i % 256);
    QVERIFY(pty.write(stream));
    QVERIFY(waitUntil([&] { return seen.size() == stream.size(); }, 400000).met);
    QCOMPARE(seen, stream);
    QCOMPARE(events, stream.size());
}

void SerialLineTest::realLineAcceptsLineRates_data()
{
    QTest::addColumn<QString>("settings");
    QTest::newRow("19200") << "19200,N,8,1";
    QTest::newRow("500000") << "500000,N,8,1";
}

void SerialLineTest::realLineAcceptsLineRates()
{
    QFETCH(QString, settings);
    PtyPair pty;
    qputenv("QUORVANTA_COM3", pty.slavePath().toLocal8Bit());
    QtSerialLine line;
    QVERIFY(line.setCommPort(3));
    QVERIFY(line.setSettings(settings));
    QVERIFY2(line.open(), qPrintable(line.errorString()));
    // Changing the rate of an open line is applied at once.
    QVERIFY2(line.setSettings(QStringLiteral("38400,N,8,1")), qPrintable(line.errorString()));
    // Sets the line back to the row's rate, then proves data still flows at it.
    QVERIFY2(line.setSettings(settings), qPrintable(line.errorString()));
    QVERIFY(line.write("q"));
    QCOMPARE(pty.readExactly(1), QByteArray("q"));
}

void SerialLineTest::realLineSendsWhatWasWrittenBeforeClosing()
{
    PtyPair pty;
    qputenv("QUORVANTA_COM3", pty.slavePath().toLocal8Bit());
    QtSerialLine line;
    QVERIFY(line.setCommPort(3));
    QVERIFY(line.open());
    QVERIFY(line.write("q"));
    line.close();
    // close follows the write at once, yet the byte must still reach the other end. The longer
    // wait allows for a slow drain.
    QCOMPARE(pty.readExactly(1, 20000), QByteArray("q"));
}

void SerialLineTest::realLineMissingDeviceFailsToOpen()
{
    // The path names no device, so the open fails and is classed as NotFound.
    qputenv("QUORVANTA_COM3", "/dev/no-such-serial-device");
    QtSerialLine line;
    QVERIFY(line.setCommPort(3));
    QVERIFY(!line.open());
    QVERIFY(!line.isOpen());
    QVERIFY(!line.errorString().isEmpty());
    QCOMPARE(line.openFailure(), SerialLine::OpenFailure::NotFound);
}

// Tests run as root, whom file modes never refuse: the refusal a tuner outside the device's group
// meets is shown here as the port's error and the access the system grants.
void SerialLineTest::openFailureFromPortErrorAndAccess_data()
{
    using F = SerialLine::OpenFailure;
    QTest::addColumn<QSerialPort::SerialPortError>("error");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<F>("failure");
    // The classification uses existence first: a missing device is NotFound whatever error the
    // port gave. A PermissionError on an existing device is PermissionDenied unless it is both
    // readable and writable, in which case it is Busy. Other errors on an existing device are
    // Other.
    QTest::newRow("no such device")
        << QSerialPort::DeviceNotFoundError << false << false << false << F::NotFound;
    QTest::newRow("gone before the check")
        << QSerialPort::PermissionError << false << false << false << F::NotFound;
    QTest::newRow("root:dialout 660, user outside the group")
        << QSerialPort::PermissionError << true << false << false << F::PermissionDenied;
    QTest::newRow("readable only")
        << QSerialPort::PermissionError << true << true << false << F::PermissionDenied;
    QTest::newRow("locked by another program")
        << QSerialPort::PermissionError << true << true << true << F::Busy;
    QTest::newRow("device refuses its settings")
        << QSerialPort::UnsupportedOperationError << true << true << true << F::Other;
    QTest::newRow("resource error on a vanished device")
        << QSerialPort::ResourceError << false << false << false << F::NotFound;
}

void SerialLineTest::openFailureFromPortErrorAndAccess()
{
    QFETCH(QSerialPort::SerialPortError, error);
    QFETCH(bool, exists);
    QFETCH(bool, readable);
    QFETCH(bool, writable);
    QFETCH(SerialLine::OpenFailure, failure);
    QCOMPARE(QtSerialLine::openFailureOf(error, {exists, readable, writable}), failure);
}

void SerialLineTest::openFailureReasonsNameTheRemedy_data()
{
    using F = SerialLine::OpenFailure;
    QTest::addColumn<F>("failure");
    QTest::addColumn<QStringList>("said");
    // A refusal must name the group, the command that adds the user to it, and the need to log in
    // again.
    QTest::newRow("permission") << F::PermissionDenied
                                << QStringList{"permission denied", "dialout",
                                               "sudo adduser $USER dialout",
                                               "log out and log in again"};
    QTest::newRow("not found") << F::NotFound << QStringList{"not there", "plugged in"};
    QTest::newRow("busy") << F::Busy << QStringList{"another program"};
    QTest::newRow("other") << F::Other << QStringList{"could not be opened"};
}

void SerialLineTest::openFailureReasonsNameTheRemedy()
{
    QFETCH(SerialLine::OpenFailure, failure);
    QFETCH(QStringList, said);
    const QString reason = SerialLine::openFailureReason(failure);
    for (const QString &words : said)
        QVERIFY2(reason.contains(words), qPrintable(reason));
    // Only a refusal sends the tuner to the group.
    QCOMPARE(reason.contains("dialout"), failure == SerialLine::OpenFailure::PermissionDenied);
}

void SerialLineTest::realLineHeldByAnotherProgramIsBusy()
{
    // The port answers "permission" for a device that another holder has locked; for a user who
    // may use the device that is no matter of groups.
    PtyPair pty;
    qputenv("QUORVANTA_COM3", pty.slavePath().toLocal8Bit());
    QtSerialLine holder;
    QVERIFY(holder.setCommPort(3));
    QVERIFY(holder.open());
    QtSerialLine second;
    QVERIFY(second.setCommPort(3));
    // The holder keeps the pty open, so the second line's open fails. It must be reported as Busy,
    // not as a matter of permissions.
    QVERIFY(!second.open());
    QCOMPARE(second.openFailure(), SerialLine::OpenFailure::Busy);
}

void SerialLineTest::realLineHangUpGivesOneErrorAndClosesThePort()
{
    // Held by pointer so the pair can be destroyed and replaced by a new one while the same line
    // object carries on.
    auto pty = std::make_unique<PtyPair>();
    qputenv("QUORVANTA_COM3", pty->slavePath().toLocal8Bit());
    QtSerialLine line;
    QVERIFY(line.setCommPort(3));
    QVERIFY(line.open());
    QSignalSpy failed(&line, &SerialLine::lineFailed);
    pty->hangUp();
    QVERIFY(waitUntil([&] { return !failed.isEmpty(); }, 400000).met);
    // The predicate is never true, so this waits the full period to give any repeated failure
    // reports time to arrive.
    waitUntil([] { return false; }, 2000); // no storm of further reports
    QCOMPARE(failed.size(), 1);
    QVERIFY(!line.isOpen());
    // The failure signal carries a non-empty message as its first argument.
    QVERIFY(!failed.first().first().toString().isEmpty());

    // The device is back: the line opens again.
    pty = std::make_unique<PtyPair>();
    // The new pair may have a different slave path, so the override is set again. The same line
    // object then reopens without being recreated.
    qputenv("QUORVANTA_COM3", pty->slavePath().toLocal8Bit());
    QVERIFY2(line.open(), qPrintable(line.errorString()));
    QVERIFY(line.write("*"));
    QCOMPARE(pty->readExactly(1), QByteArray("*"));
}

QTEST_GUILESS_MAIN(SerialLineTest)
#include "tst_serialline.moc"
