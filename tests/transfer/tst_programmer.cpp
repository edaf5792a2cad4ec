// The programmer windows over the virtual ECU: the real main window, the real serial port on
// the ECU's pseudo-terminal, clicks on the windows' buttons, files in a temporary folder, and
// the bytes the ECU received. Each of the ECU's faults must end in a failure status, and no
// byte may go to the ECU that the tuner did not mean.
#include "app/MainControls.h"
#include "app/ui/MainWindow.h"
#include "common/ui/PanelBinder.h"
#include "common/Wait.h"
#include "link/QtSerialLine.h"
#include "support/ProgrammerFixture.h"
#include "support/TerminalFixture.h"
#include "transfer/MapText.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/ui/ProgrammerWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class ProgrammerTest : public QObject
{
    Q_OBJECT
private slots:
    void readSaveOpenBurnVerify();
    void readFailures_data();
    void readFailures();
    void aMapThatDoesNotParseSendsNothing();
    void closeBoxLeavesAsTheLeaveButton();
    void engineRunningRefusals();
    void binaryImageAndFlash();
    void screenCaptures();
    void aCaptureWithoutScreensFails();
    void unpluggedDuringARead();
    void closingDuringAReadCancelsItFirst();
};

void ProgrammerTest::readSaveOpenBurnVerify()
{
    Programmer p;
    const int before = int(p.received().size());
    QVERIFY(p.open(MainControls::saveMapsEntry));
    QVERIFY(!p.window.isVisible());
    QCOMPARE(p.programmer()->objectName(), QLatin1String(ProgrammerControls::mapsWindow));
    QTRY_COMPARE(p.received().mid(before), QList<int>{253});

    p.click(ProgrammerControls::readMapButton);
    QCOMPARE(p.status(), QStringLiteral("<- Read E.C.U. MAP O.K. ->"));
    QVERIFY(!p.statusRed());
    const QString map = p.panel().text(ProgrammerControls::mapText);
    QVERIFY(map.startsWith("Quorvanta Vyn Maps Ver 1.0 \r\n\r\nDate Created -\r\n"));
    QCOMPARE(map.count(QStringLiteral("<CheckSum GOOD>")), 8);
    QVERIFY(p.panel().text(ProgrammerControls::description).contains("E.C.U. Description= "));
    QVERIFY(p.panel().isEnabled(ProgrammerControls::saveButton));
    QVERIFY(p.panel().isEnabled(ProgrammerControls::burnButton));
    const auto readBlocks = MapText::parseAll(map);
    QVERIFY(readBlocks);

    // Save, then open the file again: the same text and one more line break.
    const QString file = p.dir.filePath(QStringLiteral("car.QVM"));
    p.op.fileAnswers << file;
    p.click(ProgrammerControls::saveButton);
    QCOMPARE(p.panel().text(ProgrammerControls::mapsWindow),
             QStringLiteral("Quorvanta Maps  - car.QVM"));
    p.op.fileAnswers << file;
    p.click(ProgrammerControls::openButton);
    QCOMPARE(p.panel().text(ProgrammerControls::mapText), map + "\r\n");
    QCOMPARE(p.status(), QStringLiteral("<- Load MAP File O.K. ->"));

    // Burn what was opened (after its backup and the go-ahead): the ECU receives exactly the
    // bytes that were read.
    p.op.questionAnswers << true;
    p.click(ProgrammerControls::burnButton);
    QCOMPARE(p.status(), QStringLiteral("<- Programming O.K. ->"));
    QVERIFY(p.panel().text(ProgrammerControls::transferLog).endsWith("Programming O.K."));
    QCOMPARE(p.panel().get(ProgrammerControls::progressBar, ControlPanel::Prop::Value).toInt(), 32);
    const QList<int> wire = p.received();
    const QList<int> erase{193, 195};
    QVERIFY(std::search(wire.begin(), wire.end(), erase.begin(), erase.end()) != wire.end());
    const QList<QByteArray> burned = burnedBlocks(wire);
    for (int n = 0; n < 8; ++n)
        QCOMPARE(burned[n], (*readBlocks)[n]);
    QCOMPARE(p.panel().text(ProgrammerControls::transferLog).count("= O.K. !!!!!!"), 8);

    // Exit: 252 and "M", the stream comes back, the main window shows.
    p.click(ProgrammerControls::exitButton);
    QTRY_VERIFY(p.window.isVisible());
    QTRY_COMPARE(p.after(194).mid(p.after(194).indexOf(252)).mid(0, 2), (QList<int>{252, 'M'}));
    QVERIFY(!p.terminal.session().transferMode());
}

void ProgrammerTest::readFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    QTest::newRow("silence") << "silence"
                             << "<- Read E.C.U. MAP FAIL ->";
    QTest::newRow("dropped block 2") << "drop=226"
                                     << "<- Read E.C.U. MAP FAIL ->";
    QTest::newRow("bad checksum in block 3") << "bad-checksum=3"
                                             << "<- Read E.C.U. MAP FAIL: CheckSum BAD ->";
}

void ProgrammerTest::readFailures()
{
    QFETCH(QString, fault);
    Programmer p({fault});
    QVERIFY(p.open(MainControls::saveMapsEntry));
    p.click(ProgrammerControls::readMapButton);
    QTEST(p.status(), "status");
    QVERIFY(p.statusRed());
    QVERIFY(!p.panel().isEnabled(ProgrammerControls::saveButton));
    QVERIFY(!p.panel().isEnabled(ProgrammerControls::burnButton));
    QVERIFY(!p.panel().isEnabled(ProgrammerControls::editGridButton)); // nor to the workshop
    QVERIFY(p.panel().isEnabled(ProgrammerControls::readMapButton));
    if (fault.startsWith("bad"))
        QVERIFY(p.panel().text(ProgrammerControls::mapText).contains("<CheckSum BAD !!!!!>"));
    else
        QVERIFY(!p.panel().text(ProgrammerControls::transferLog).isEmpty());
}

void ProgrammerTest::aMapThatDoesNotParseSendsNothing()
{
    Programmer p;
    QVERIFY(p.open(MainControls::saveMapsEntry));
    p.click(ProgrammerControls::readMapButton);
    QString map = p.panel().text(ProgrammerControls::mapText);
    map.replace(QStringLiteral("END~5"), QStringLiteral("END~?"));
    p.panel().setText(ProgrammerControls::mapText, map); // as if edited by hand
    const qsizetype before = p.received().size();
    p.click(ProgrammerControls::burnButton);
    QCOMPARE(p.op.messages().size(), 1);
    QVERIFY(p.op.messages().first().text.contains("Block 5"));
    QVERIFY(p.statusRed());
    QTest::qWait(100);
    QCOMPARE(p.received().size(), before); // not even the erase
}

void ProgrammerTest::closeBoxLeavesAsTheLeaveButton()
{
    Programmer p;
    QVERIFY(p.open(MainControls::saveMapsEntry));
    p.programmer()->close();
    // The watchdog runs again, on its longer interval. (Each screen that comes afterwards
    // stops it until the next status tick re-arms it: it is looked at before any comes.)
    QVERIFY(p.terminal.session().watchdogTimer().isActive());
    QCOMPARE(p.terminal.session().watchdogTimer().interval(), 2000);
    QTRY_VERIFY(p.window.isVisible());
    QTRY_COMPARE(p.after(253), (QList<int>{252, 'M'}));
    QVERIFY(!p.terminal.session().transferMode());

    // The firmware window's close box: input restored, transfer mode left, nothing written.
    p.window.findChild<QPushButton *>(MainControls::firmwareButton)->click();
    QVERIFY(p.programmer());
    QCOMPARE(p.programmer()->windowTitle(), QStringLiteral("Quorvanta Firmware Updater"));
    const qsizetype before = p.received().size();
    p.programmer()->close();
    QTRY_VERIFY(p.window.isVisible());
    QVERIFY(!p.terminal.session().transferMode());
    QTest::qWait(100);
    QCOMPARE(p.received().mid(before), QList<int>{253});
}

void ProgrammerTest::engineRunningRefusals()
{
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    f.session().connectLink();
    f.terminal.live().values().rpm = 1;
    window.action(MainControls::saveMapsEntry)->trigger();
    window.action(MainControls::screenShotsEntry)->trigger();
    QVERIFY(!window.programmerWindow());
    QCOMPARE(f.op.messages().size(), 2);
    QCOMPARE(f.op.messages().at(0).text,
             QStringLiteral("Turn Engine off before saving & loading maps."));
    QCOMPARE(f.op.messages().at(1).text,
             QStringLiteral("Turn Engine off before saving Screen Shots."));
    QCOMPARE(f.line.written(), QByteArray("*"));
}

void ProgrammerTest::binaryImageAndFlash()
{
    Programmer p;
    p.window.findChild<QPushButton *>(MainControls::firmwareButton)->click();
    QVERIFY(p.programmer());
    p.click(ProgrammerControls::readMapButton);
    QCOMPARE(p.status(), QStringLiteral("<- Read E.C.U. MAP O.K. ->"));
    TransferState &state = p.terminal.transfer();
    const QByteArray image = state.ioBuf;
    // The map read is the image's first 2048 bytes.
    std::optional<MapText::Blocks> read =
        MapText::parseAll(p.panel().text(ProgrammerControls::mapText));
    QVERIFY(read);
    QByteArray readImage;
    for (const QByteArray &block : *read)
        readImage += block;
    QCOMPARE(readImage, image.left(2048));

    // The binary image: 4097 bytes of IO_Buf; opening it shows 4098 values, IO_Buf untouched.
    const QString file = p.dir.filePath(QStringLiteral("image.QVM"));
    p.op.fileAnswers << file;
    p.click(ProgrammerControls::saveButton);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), image.left(4097));
    state.ioBuf[0] = char(0x42);
    p.op.fileAnswers << file;
    p.click(ProgrammerControls::openButton);
    const QString hex = p.panel().text(ProgrammerControls::mapText);
    QCOMPARE(hex.count(u','), 4098);
    QVERIFY(hex.endsWith(",0,"));
    QCOMPARE(uchar(state.ioBuf.at(0)), 0x42);
    // Burning the hexadecimal listing is refused before anything is sent.
    const qsizetype before = p.received().size();
    p.click(ProgrammerControls::burnButton);
    QTest::qWait(100);
    QCOMPARE(p.received().size(), before);

    // Flash: page markers unpadded, the hexadecimal listing without leading zeros.
    p.click(ProgrammerControls::readFlashButton);
    QCOMPARE(p.status(), QStringLiteral("<- Read FLASH O.K. ->"));
    const QString flash = p.panel().text(ProgrammerControls::mapText);
    QVERIFY(flash.contains("\r\nSTART~0\r\n"));
    QVERIFY(flash.contains("\r\nEND~31\r\n"));
    QCOMPARE(flash.count(QStringLiteral("<CheckSum GOOD>")), 32);
    const QString listing = p.panel().text(ProgrammerControls::verifyText);
    QCOMPARE(listing.count(u'\t'), 32 * 1024);
    QVERIFY(!listing.contains(QRegularExpression(QStringLiteral("(^|\t|\n)0[0-9A-F]\t"))));

    // Decoder: eight records of 258 bytes.
    p.click(ProgrammerControls::decodeImageButton);
    // Eight records of 256 data bytes, a checksum and a block number.
    QCOMPARE(state.ioBuf.mid(7 * 258, 256), image.mid(7 * 256, 256));
    QVERIFY(p.panel().text(ProgrammerControls::mapText).contains("x800\t"));
    QVERIFY(p.panel().text(ProgrammerControls::mapText).contains("xF00\t"));
    QVERIFY(p.panel()
                .text(ProgrammerControls::transferLog)
                .contains("DeCode HEX byteNo= 810 ASC byteNo= 2064"));
    p.click(ProgrammerControls::checkImageButton);
    QCOMPARE(p.status(), QStringLiteral("<- Image check O.K. ->"));
}

void ProgrammerTest::screenCaptures()
{
    Programmer p;
    // Key-driven, in the screen capture window: the ECU's setup pages through M, B and C.
    QVERIFY(p.open(MainControls::screenShotsEntry));
    QCOMPARE(p.programmer()->objectName(), QLatin1String(ProgrammerControls::captureWindow));
    QVERIFY(!p.terminal.session().transferMode());
    p.click(ProgrammerControls::readScreensButton);
    QCOMPARE(p.status(), QStringLiteral("<- Quorvanta E.C.U. Screens ->"));
    QVERIFY(!p.terminal.screenCapture().sweepBusy());
    const QString text = p.panel().text(ProgrammerControls::mapText);
    QVERIFY(text.startsWith("Quorvanta Setup Screens Ver 1.0 \r\n\r\nDate Created -\t"));
    QVERIFY(text.contains("PAGE No.1\r\n Screen No.(xx)\r\n(01) "));
    QVERIFY(text.contains("PAGE No.32\r\n"));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\(04\\) .{16} \r\n\\(05\\) "))));
    QCOMPARE(p.panel().get(ProgrammerControls::progressBar, ControlPanel::Prop::Value).toInt(), 33);
    QTRY_VERIFY(p.received().count('M') >= 2); // into the setup pages and out again
    p.click(ProgrammerControls::captureExitButton);
    QTRY_VERIFY(p.window.isVisible());

    // Direct, in the firmware window: 32 pages of 16 screens in transfer mode.
    p.window.findChild<QPushButton *>(MainControls::firmwareButton)->click();
    p.click(ProgrammerControls::readScreensButton);
    QCOMPARE(p.status(), QStringLiteral("<- Quorvanta E.C.U. Screens ->"));
    const QString direct = p.panel().text(ProgrammerControls::description);
    QCOMPARE(direct.count(QStringLiteral("PAGE No.")), 32);
    QVERIFY(direct.contains(QRegularExpression(QStringLiteral("\\(04\\).{16}  \r\n\\(05\\) "))));
    QVERIFY(direct.contains("   E.C.U. ID= "));
}

void ProgrammerTest::aCaptureWithoutScreensFails()
{
    Programmer p;
    QVERIFY(p.open(MainControls::screenShotsEntry));
    p.terminal.screenCapture().setScreenWaitRounds(20000);
    p.sim.command(QStringLiteral("pause 5")); // the ECU says nothing after "M"
    QTest::qWait(50);
    p.click(ProgrammerControls::readScreensButton);
    QCOMPARE(p.status(), QStringLiteral("<- NO Screens from E.C.U. - Capture FAIL ->"));
    QVERIFY(p.statusRed());
    QVERIFY(!p.panel().isEnabled(ProgrammerControls::saveButton));
    QVERIFY(!p.terminal.screenCapture().sweepBusy());
}

void ProgrammerTest::unpluggedDuringARead()
{
    // The cable goes when block 2 is asked for ("*", 253, 254, 225, 226): a failure status
    // within the poll budget and one message.
    Programmer p({"hangup-after=5"});
    QVERIFY(p.open(MainControls::saveMapsEntry));
    QElapsedTimer clock;
    clock.start();
    p.click(ProgrammerControls::readMapButton);
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(p.status(), QStringLiteral("<- Read E.C.U. MAP FAIL ->"));
    QVERIFY(!p.panel().isEnabled(ProgrammerControls::burnButton));
    QTRY_COMPARE(p.op.messages().size(), 1);
    QTest::qWait(200);
    QCOMPARE(p.op.messages().size(), 1);
}

void ProgrammerTest::closingDuringAReadCancelsItFirst()
{
    Programmer p({"delay-ms=150"});
    QVERIFY(p.open(MainControls::saveMapsEntry));
    QPointer<ProgrammerWindow> window = p.programmer();
    QTimer::singleShot(400, [&] { window->close(); }); // in the middle of the read
    p.click(ProgrammerControls::readMapButton);
    QTRY_VERIFY(!window);
    QTRY_VERIFY(p.window.isVisible());
    QVERIFY(!p.terminal.session().transferMode());
    // The read stopped without another request; then the window left as its EXIT does.
    QTRY_COMPARE(p.received().mid(p.received().size() - 2), (QList<int>{252, 'M'}));
}

QTEST_MAIN(ProgrammerTest)
#include "tst_programmer.moc"
