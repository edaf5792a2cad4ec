// The safe burn and the transfer faults mended with it, through the programmer windows over the
// virtual ECU: a backup and a difference report before the erase, nothing written after a
// stop inside a block, no cancel while the ECU is being written, one box saying why a burn
// failed, identity time-outs and partial captures as failures, bad reads never burnable.
#include "app/MainControls.h"
#include "support/ProgrammerFixture.h"
#include "transfer/MapText.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/SafeBurn.h"

#include "common/TextCodec.h"
#include "maps/ui/MapGrid.h"
#include "maps/ui/MapWorkshop.h"
#include "support/PtyPair.h"

#include <QProcess>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// The map memory the virtual ECU holds now (its --memory file starts with it).
QByteArray ecuMemory(const Programmer &p)
{
    QFile file(p.dir.filePath(QStringLiteral("ecu.bin")));
    return file.open(QIODevice::ReadOnly) ? file.read(8 * 256) : QByteArray();
}

MapText::Blocks blocksOf(const QByteArray &image)
{
    MapText::Blocks blocks;
    for (int n = 0; n < 8; ++n)
        blocks[n] = image.mid(n * 256, 256);
    return blocks;
}

QByteArray imageOf(const MapText::Blocks &blocks)
{
    QByteArray image;
    for (const QByteArray &block : blocks)
        image += block;
    return image;
}

// The maps window open with the ECU's map read into it.
bool openAndRead(Programmer &p)
{
    if (!p.open(MainControls::saveMapsEntry))
        return false;
    p.click(ProgrammerControls::readMapButton);
    return p.status() == u"<- Read E.C.U. MAP O.K. ->";
}

// Runs `action` once, the first time `condition` holds while the test waits.
void whenever(QObject *context, std::function<bool()> condition, std::function<void()> action)
{
    auto *timer = new QTimer(context);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, condition, action] {
        if (!condition())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

QStringList backups()
{
    return QDir(SafeBurn::defaultBackupFolder()).entryList({"*.QVM"}, QDir::Files, QDir::Name);
}

} // namespace

class SafeBurnTest : public QObject
{
    Q_OBJECT
private slots:
    void failuresHoldEveryByteAfterThem_data();
    void failuresHoldEveryByteAfterThem();
    void backupAndDifferenceBeforeTheErase();
    void aFailedBackupReadAsks_data();
    void aFailedBackupReadAsks();
    void theCloseBoxWaitsWhileTheEcuIsWritten();
    void identityTimeOutsFail();
    void partialAndCancelledCaptures();
    void badReadsAreNotBurned();
    void transfersLockTheMapTextAndPageCommandsRecover();
    void everyRoadPassesTheGate_data();
    void everyRoadPassesTheGate();
    void aBadBlockInTheBackupIsReadAgain_data();
    void aBadBlockInTheBackupIsReadAgain();
};

void SafeBurnTest::failuresHoldEveryByteAfterThem_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("lastCode"); // the last command the ECU received
    QTest::addColumn<int>("dataAfterIt");
    QTest::addColumn<bool>("insideBlock");
    QTest::addColumn<QString>("says");
    QTest::newRow("wrong echo of 242")
        << "wrong-echo=242" << 242 << 0 << true << "stopped at the start of block 2";
    QTest::newRow("wrong echo of data byte 10 of block 2")
        << "wrong-data-echo=2:10" << 242 << 11 << true << "inside block 2 at byte 11 of 256";
    // "*", 253, a read (254, 225..232), the backup read (the same), the erase (193, 195), block
    // 1 (241, 256 bytes, 193, 194), 242 and 20 of its bytes: then the cable goes.
    QTest::newRow("cable pulled in block 2")
        << "hangup-after=302" << 242 << 20 << true << "connection to the E.C.U. was lost";
    QTest::newRow("no echo of 193 after block 1")
        << "drop=193:2" << 193 << 0 << false << "keeping block 1";
}

void SafeBurnTest::failuresHoldEveryByteAfterThem()
{
    QFETCH(QString, fault);
    QFETCH(int, lastCode);
    QFETCH(int, dataAfterIt);
    QFETCH(bool, insideBlock);
    QFETCH(QString, says);
    Programmer p({fault});
    QVERIFY(openAndRead(p));
    p.op.questionAnswers << true;
    p.click(ProgrammerControls::burnButton);
    QCOMPARE(p.status(), QStringLiteral("Programming FAIL !!!!"));
    QVERIFY(p.statusRed());
    QVERIFY(p.panel().text(ProgrammerControls::transferLog).endsWith("Programming FAIL !!!!"));
    // The erase went out: the map read before is no longer "the E.C.U.'s map as last read".
    QVERIFY(p.terminal.transfer().lastReadMap.isEmpty());
    // One box from the burn says where and why (a pulled cable adds the link's own).
    QStringList burnBoxes;
    for (const auto &m : p.op.messages())
        if (m.text.contains(QStringLiteral("burn")) || m.text.contains(QStringLiteral("FAIL")))
            burnBoxes << m.text;
    QCOMPARE(burnBoxes.size(), 1);
    QVERIFY2(burnBoxes.first().contains(says), qPrintable(burnBoxes.first()));
    QCOMPARE(burnBoxes.first().contains("must not") || burnBoxes.first().contains("do not start"),
             insideBlock);

    // Nothing after the failure, not even when the tuner leaves: an ECU in the middle of a
    // block would store 252 and "M" as map data.
    QTest::qWait(200);
    QCOMPARE(p.after(lastCode).size(), dataAfterIt);
    const qsizetype before = p.received().size();
    if (p.line.isOpen()) {
        // Until the line closes, the window offers nothing that would talk to the ECU.
        QCOMPARE(p.line.writesHeld(), insideBlock);
        QCOMPARE(p.panel().isEnabled(ProgrammerControls::readMapButton), !insideBlock);
    }
    p.click(ProgrammerControls::exitButton);
    QTRY_VERIFY(p.window.isVisible());
    QTest::qWait(200);
    if (insideBlock) {
        QCOMPARE(p.received().size(), before);
        QVERIFY(!p.terminal.session().linkConnected()); // the tuner switches it off and on
    } else {
        QTRY_COMPARE(p.received().mid(before), (QList<int>{252, 'M'}));
    }
}

void SafeBurnTest::backupAndDifferenceBeforeTheErase()
{
    Programmer p;
    QVERIFY(openAndRead(p));
    const QByteArray before = ecuMemory(p);
    QCOMPARE(before.size(), 2048);

    // Three cells of block 2 and one of block 5 change.
    MapText::Blocks map = blocksOf(before);
    map[1][0] = char(uchar(map[1][0]) ^ 1);
    map[1][17] = char(uchar(map[1][17]) + 9);
    map[1][255] = char(uchar(map[1][255]) ^ 2);
    map[4][40] = char(uchar(map[4][40]) ^ 4);
    p.panel().setText(ProgrammerControls::mapText,
                      SafeBurn::mapFileText(QDateTime::currentDateTime(),
                                            p.terminal.transfer().identity, imageOf(map)));
    p.op.questionAnswers << true;
    p.click(ProgrammerControls::burnButton);
    QCOMPARE(p.status(), QStringLiteral("<- Programming O.K. ->"));
    const QString report = p.op.asked().last();
    QVERIFY2(report.startsWith("confirm: This burn changes 4 of the 2048 values"),
             qPrintable(report));
    QVERIFY(report.contains("Block 1: unchanged"));
    QVERIFY(report.contains("Block 2: 3 of 256 values, largest change 9 (row 1 column 1: "));
    QVERIFY(report.contains("row 2 column 2: "));
    QVERIFY(report.contains("Block 5: 1 of 256 values"));
    QVERIFY(report.endsWith("[Burn/Cancel]"));
    QCOMPARE(p.op.confirmDefaults.last(), true);
    const QByteArray burned = imageOf(map);
    QCOMPARE(ecuMemory(p), burned);
    // The ECU's map as last read is what the verify read back.
    QCOMPARE(imageOf(*MapText::parseAll(p.terminal.transfer().lastReadMap)), burned);

    // The backup holds what the ECU held before, named by the moment and the ECU's identity.
    QCOMPARE(backups().size(), 1);
    const QString name = backups().first();
    QVERIFY2(name.contains(QRegularExpression(
                 "^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_[A-Za-z0-9_-]+\\.QVM$")),
             qPrintable(name));
    QString backup;
    QVERIFY(TextCodec::readFile(QDir(SafeBurn::defaultBackupFolder()).filePath(name), backup));
    QCOMPARE(imageOf(*MapText::parseAll(backup)), before);
    QVERIFY(backup.startsWith("Quorvanta Vyn Maps Ver 1.0 \r\n"));

    // Burning the same map again changes nothing: said, and still allowed.
    p.op.questionAnswers << true;
    p.click(ProgrammerControls::burnButton);
    QVERIFY(p.op.asked().last().contains("changes nothing"));
    QCOMPARE(p.op.confirmDefaults.last(), true);
    QCOMPARE(p.status(), QStringLiteral("<- Programming O.K. ->"));

    // More than a quarter of the map changes: Cancel is the default, and Enter writes nothing.
    for (int n = 0; n < 3; ++n)
        for (int i = 0; i < 256; ++i)
            map[n][i] = char(uchar(map[n][i]) + 1);
    p.panel().setText(ProgrammerControls::mapText,
                      SafeBurn::mapFileText(QDateTime::currentDateTime(),
                                            p.terminal.transfer().identity, imageOf(map)));
    const qsizetype sent = p.received().size();
    p.click(ProgrammerControls::burnButton);
    QCOMPARE(p.op.confirmDefaults.last(), false);
    QCOMPARE(p.status(), QStringLiteral("<- MAP not burned: the E.C.U. is unchanged ->"));
    QVERIFY(!p.received().mid(sent).contains(193));
    QCOMPARE(ecuMemory(p), burned);
    // Refused at the review: the map as last read is the backup's read of the unchanged ECU.
    QCOMPARE(imageOf(*MapText::parseAll(p.terminal.transfer().lastReadMap)), burned);

    // "Backups..." lists them newest first and loads the chosen one, ready to burn.
    p.op.choiceAnswers << 0;
    p.click(ProgrammerControls::backupsButton);
    QCOMPARE(p.op.lastItems.size(), 3);
    QVERIFY(p.op.lastItems.first() > p.op.lastItems.last());
    QCOMPARE(p.status(), QStringLiteral("<- Load MAP File O.K. ->"));
    QVERIFY(p.panel().isEnabled(ProgrammerControls::burnButton));
}

void SafeBurnTest::aFailedBackupReadAsks_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("cancel") << false;
    QTest::newRow("burn without backup") << true;
}

void SafeBurnTest::aFailedBackupReadAsks()
{
    QFETCH(bool, goOn);
    Programmer p;
    QVERIFY(openAndRead(p));
    // The identity no longer comes, asked three times: no backup. (One block that does not
    // come once is asked for again, and the backup is whole.)
    p.sim.command(QStringLiteral("fault drop=254"));
    const qsizetype sent = p.received().size();
    p.op.questionAnswers << goOn;
    p.click(ProgrammerControls::burnButton);
    QVERIFY(p.op.asked().last().contains("Burn without a whole backup?"));
    QVERIFY(p.op.asked().last().contains("did not answer (asked three times)"));
    QCOMPARE(p.op.confirmDefaults.last(), false);
    QVERIFY(backups().isEmpty());
    QCOMPARE(p.received().mid(sent).count(254), 3);
    QCOMPARE(p.received().mid(sent).contains(195), goOn);
    QCOMPARE(p.status(), goOn ? QStringLiteral("<- Programming O.K. ->")
                              : QStringLiteral("<- MAP not burned: the E.C.U. is unchanged ->"));
}

void SafeBurnTest::theCloseBoxWaitsWhileTheEcuIsWritten()
{
    // While blocks are written the close box says so, beeps, and the burn ends well.
    Programmer p;
    QVERIFY(openAndRead(p));
    QPointer<ProgrammerWindow> window = p.programmer();
    int refusals = 0;
    whenever(
        window, [&] { return p.terminal.transfer().burnWriting; },
        [&] {
            const int beeps = p.op.beeps();
            window->close();
            refusals += p.op.beeps() > beeps && p.status().contains("must finish first");
        });
    p.op.questionAnswers << true;
    p.click(ProgrammerControls::burnButton);
    QCOMPARE(refusals, 1);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(p.status(), QStringLiteral("<- Programming O.K. ->"));

    // While the backup is read the close box cancels: nothing is erased, the window leaves.
    const qsizetype sent = p.received().size();
    whenever(
        window, [&] { return p.status().contains("for a backup"); }, [&] { window->close(); });
    p.op.questionAnswers << true;
    p.click(ProgrammerControls::burnButton);
    QTRY_VERIFY(!window);
    QTRY_VERIFY(p.window.isVisible());
    const QList<int> after = p.received().mid(sent);
    QVERIFY(!after.contains(193));
    QTRY_COMPARE(p.received().mid(p.received().size() - 2), (QList<int>{252, 'M'}));
}

void SafeBurnTest::identityTimeOutsFail()
{
    Programmer p({"drop=254"});
    QVERIFY(p.open(MainControls::saveMapsEntry));
    p.click(ProgrammerControls::readMapButton);
    QCOMPARE(p.status(), QStringLiteral("<- Read E.C.U. MAP FAIL ->"));
    QVERIFY(p.after(254).isEmpty()); // no block asked for
    QVERIFY(p.panel().text(ProgrammerControls::transferLog).contains("ECU_ID_CMD = Timed out"));
    p.click(ProgrammerControls::exitButton);
    QTRY_VERIFY(p.window.isVisible());

    p.window.findChild<QPushButton *>(MainControls::firmwareButton)->click();
    p.click(ProgrammerControls::readScreensButton);
    QCOMPARE(p.status(), QStringLiteral("<- NO identity from E.C.U. - Capture FAIL ->"));
    QVERIFY(p.statusRed());
    QVERIFY(p.after(254).isEmpty()); // no screen asked for
}

void SafeBurnTest::partialAndCancelledCaptures()
{
    Programmer p;
    QVERIFY(p.open(MainControls::screenShotsEntry));
    // The ECU falls silent on page 2 for longer than a screen is waited for (rounds last longer
    // on a loaded machine, so the silence is well above it), but not long enough for the
    // session to give the link up: those screens are missing.
    p.terminal.screenCapture().setScreenWaitRounds(20000);
    p.terminal.session().setWatchdogInterval(10000);
    whenever(
        p.programmer(), [&] { return p.received().count('B') >= 2; },
        [&] { p.sim.command(QStringLiteral("pause 3")); });
    p.click(ProgrammerControls::readScreensButton);
    QVERIFY2(p.status().startsWith("<- Capture FAIL: ") &&
                 p.status().contains(" of 32 pages came whole"),
             qPrintable(p.status()));
    QVERIFY(p.statusRed());
    QVERIFY(p.panel().isEnabled(ProgrammerControls::saveButton)); // what came can be kept

    // Leaving in the middle stops the keys at once.
    QPointer<ProgrammerWindow> window = p.programmer();
    qsizetype atClose = 0;
    whenever(
        window, [&] { return p.received().count('B') >= 4; },
        [&] {
            atClose = p.received().size();
            window->close();
        });
    p.click(ProgrammerControls::readScreensButton);
    QTRY_VERIFY(!window);
    QTest::qWait(200);
    const QList<int> keys = p.received().mid(atClose);
    QVERIFY2(keys.count('C') + keys.count('B') <= 1, qPrintable(QString::number(keys.size())));
}

void SafeBurnTest::badReadsAreNotBurned()
{
    Programmer p;
    QVERIFY(openAndRead(p));
    // A map file that holds a bad checksum line opens with a warning and cannot be burned
    // until its text is edited and parses.
    QString map = p.panel().text(ProgrammerControls::mapText);
    map.replace(map.indexOf("<CheckSum GOOD>"), 15, "<CheckSum BAD !!!!!>");
    const QString file = p.dir.filePath(QStringLiteral("bad.QVM"));
    QVERIFY(TextCodec::writeFile(file, map));
    p.op.fileAnswers << file;
    p.click(ProgrammerControls::openButton);
    QCOMPARE(p.op.messages().last().icon, Operator::Icon::Warning);
    QVERIFY(p.op.messages().last().text.contains("checksum was bad"));
    p.programmer()->findChild<PanelBinder *>()->flush();
    auto *burn = p.programmer()->findChild<QPushButton *>(ProgrammerControls::burnButton);
    QVERIFY(!burn->isEnabled());
    auto *text = p.programmer()->findChild<QPlainTextEdit *>(ProgrammerControls::mapText);
    p.programmer()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.programmer()));
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(p.programmer()->windowHandle(), Qt::Key_Space);
    p.programmer()->findChild<PanelBinder *>()->flush();
    QVERIFY(!burn->isEnabled()); // it parses, but the block is still the bad read
    QVERIFY(
        !p.programmer()->findChild<QPushButton *>(ProgrammerControls::editGridButton)->isEnabled());
    // The tuner takes the bad mark out of the checksum line: now it is the tuner's map.
    QTextCursor bad = text->document()->find(QStringLiteral("<CheckSum BAD !!!!!>"));
    bad.insertText(QStringLiteral("<CheckSum GOOD>"));
    p.programmer()->findChild<PanelBinder *>()->flush();
    QVERIFY(burn->isEnabled());

    // The firmware window's image check enables save and burn only for a whole, good image.
    p.click(ProgrammerControls::exitButton);
    QTRY_VERIFY(p.window.isVisible());
    p.window.findChild<QPushButton *>(MainControls::firmwareButton)->click();
    p.click(ProgrammerControls::readMapButton);
    p.click(ProgrammerControls::decodeImageButton);
    QVERIFY(p.panel().isEnabled(ProgrammerControls::saveButton));
    TransferState &state = p.terminal.transfer();
    state.ioBuf[2 * 258 + 256] = char(uchar(state.ioBuf.at(2 * 258 + 256)) + 1); // record 3
    p.click(ProgrammerControls::checkImageButton);
    QCOMPARE(p.status(), QStringLiteral("<- Image check FAIL ->"));
    QVERIFY(!p.panel().isEnabled(ProgrammerControls::saveButton));
    QVERIFY(!p.panel().isEnabled(ProgrammerControls::burnButton));
}

void SafeBurnTest::transfersLockTheMapTextAndPageCommandsRecover()
{
    Programmer p({"delay-ms=20", "drop=250"});
    QVERIFY(p.open(MainControls::saveMapsEntry));
    auto *text = p.programmer()->findChild<QPlainTextEdit *>(ProgrammerControls::mapText);
    bool lockedDuringRead = false;
    whenever(
        p.programmer(), [&] { return p.received().contains(226); },
        [&] { lockedDuringRead = text->isReadOnly(); });
    p.click(ProgrammerControls::readMapButton);
    QVERIFY(lockedDuringRead);
    QVERIFY(!text->isReadOnly());
    p.click(ProgrammerControls::exitButton);
    QTRY_VERIFY(p.window.isVisible());

    // A failed command sequence ("4 bytes": 250 has no echo) does not silence inc Epage.
    p.window.findChild<QPushButton *>(MainControls::firmwareButton)->click();
    p.click(ProgrammerControls::fourBytesButton);
    QVERIFY(p.programmer()->model().protocol().failed());
    p.click(ProgrammerControls::pageUpButton);
    QTRY_COMPARE(p.received().last(), 237);
    QVERIFY(!p.programmer()->model().protocol().failed());
}

void SafeBurnTest::everyRoadPassesTheGate_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("kase");
    for (const char *road : {"maps window", "workshop", "command line"})
        for (const char *kase : {"bad-checksum block", "no go-ahead", "end of input"})
            QTest::addRow("%s, %s", road, kase) << road << kase;
    // Enter at the terminal's question takes the default the prompt shows: burn, for a small
    // change.
    QTest::newRow("command line, Enter") << "command line"
                                         << "Enter";
}

void SafeBurnTest::everyRoadPassesTheGate()
{
    QFETCH(QString, road);
    QFETCH(QString, kase);
    Programmer p;
    const QByteArray before = ecuMemory(p);
    QCOMPARE(before.size(), 2048);
    QByteArray image = before;
    image[2 * 256 + 5] = char(uchar(image[2 * 256 + 5]) ^ 1); // one cell of block 3
    const bool bad = kase == u"bad-checksum block";
    // A map whose block 3 was read with a bad checksum (the workshop then edits one cell).
    const QString text =
        SafeBurn::mapFileText(QDateTime::currentDateTime(), p.terminal.transfer().identity, image,
                              bad ? QMap<int, int>{{2, 7}} : QMap<int, int>{});
    qsizetype sent = p.received().size();
    int exit = -1;
    QString said;

    if (road == u"command line") {
        // The terminal lets go of the line; quorvanta-cli opens it.
        p.terminal.session().disconnectLink();
        QTest::qWait(50);
        sent = p.received().size();
        const QString file = p.dir.filePath(QStringLiteral("map.QVM"));
        QVERIFY(TextCodec::writeFile(file, text));
        QStringList arguments{"burn", "--device", p.sim.device(), "--baud", "500000", file};
        if (bad)
            arguments << "--yes";
        if (kase == u"no go-ahead")
            arguments << "--no-backup";
        QProcess cli;
        PtyPair terminal; // a person at a terminal, for the question
        if (kase == u"end of input" || kase == u"Enter") {
            QVERIFY(terminal.isValid());
            // A terminal as a person has it: lines, and Ctrl+D for the end of input.
            const int fd = ::open(qPrintable(terminal.slavePath()), O_RDWR | O_NOCTTY);
            termios mode{};
            tcgetattr(fd, &mode);
            mode.c_lflag |= ICANON;
            mode.c_lflag &= ~tcflag_t(ECHO);
            mode.c_cc[VEOF] = 4;
            tcsetattr(fd, TCSANOW, &mode);
            ::close(fd);
            // The question and its report on the same terminal.
            cli.setStandardInputFile(terminal.slavePath());
            cli.setStandardErrorFile(terminal.slavePath());
            terminal.write(kase == u"Enter" ? "\n" : "\x04"); // Ctrl+D
        } else {
            cli.setStandardInputFile(QProcess::nullDevice());
        }
        cli.start(QStringLiteral(QUORVANTA_CLI_PATH), arguments);
        // The terminal is read as it is written (its progress bars would fill it).
        QByteArray shown;
        QElapsedTimer running;
        running.start();
        while (!cli.waitForFinished(20) && running.elapsed() < 60000)
            shown += terminal.readAvailable();
        QCOMPARE(cli.state(), QProcess::NotRunning);
        exit = cli.exitCode();
        said =
            QString::fromLocal8Bit(cli.readAllStandardError() + shown + terminal.readAvailable());
        if (kase == u"end of input")
            QVERIFY2(said.contains("Burn this map?") && said.contains("Block 3: 1 of 256"),
                     qPrintable(said));
    } else {
        if (road == u"maps window") {
            QVERIFY(openAndRead(p)); // the burn button is enabled by a read
            sent = p.received().size();
            p.panel().setText(ProgrammerControls::mapText, text);
            if (kase == u"no go-ahead")
                p.op.questionAnswers << false;
            p.click(
                ProgrammerControls::burnButton); // "end of input": the question closed unanswered
        } else {
            p.window.action(MainControls::workshopEntry)->trigger();
            auto *w = qobject_cast<MapWorkshop *>(p.window.workshop());
            QVERIFY(w);
            QVERIFY(w->openText(text, QStringLiteral("map")));
            w->showBlock(3);
            auto *grid = w->findChild<MapGridView *>("MapGrid");
            grid->setCurrentIndex(grid->model()->index(0, 0));
            w->apply(MapWorkshop::Operation::Set, 77);
            if (kase == u"no go-ahead")
                p.op.questionAnswers << false;
            QTest::mouseClick(w->findChild<QPushButton *>("BurnMap"), Qt::LeftButton);
            // A refused map does not even take the ECU into transfer mode.
            QTRY_VERIFY(bad ? !p.op.messages().isEmpty()
                            : p.programmer() && !p.programmer()->model().busy());
        }
        if (!p.op.messages().isEmpty())
            said = p.op.messages().last().text;
    }
    QTest::qWait(100);
    const QList<int> received = p.received().mid(sent);
    if (kase == u"Enter") {
        QCOMPARE(exit, 0);
        QCOMPARE(ecuMemory(p), image);
        return;
    }
    // Nothing erased, nothing written: the ECU holds what it held.
    QVERIFY(!received.contains(193) && !received.contains(195));
    QCOMPARE(ecuMemory(p), before);
    if (road == u"command line")
        QCOMPARE(exit, 2);
    if (bad) {
        QVERIFY2(said.contains("block 3 was read with a bad checksum"), qPrintable(said));
        if (road != u"maps window")
            QVERIFY(received.isEmpty()); // refused before the ECU was asked for anything
    }
}

void SafeBurnTest::aBadBlockInTheBackupIsReadAgain_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("reads"); // requests of block 4 in the backup read
    QTest::addColumn<bool>("whole");
    QTest::newRow("bad once") << "bad-checksum=4:2" << 2 << true; // the first read is the window's
    QTest::newRow("bad every time") << "bad-checksum=4:0" << 3 << false;
}

void SafeBurnTest::aBadBlockInTheBackupIsReadAgain()
{
    QFETCH(QString, fault);
    QFETCH(int, reads);
    QFETCH(bool, whole);
    Programmer p;
    QVERIFY(openAndRead(p));
    const QByteArray before = ecuMemory(p);
    QByteArray image = before;
    image[5] = char(uchar(image[5]) ^ 1);
    p.panel().setText(
        QLatin1String(ProgrammerControls::mapText),
        SafeBurn::mapFileText(QDateTime::currentDateTime(), p.terminal.transfer().identity, image));
    p.sim.command(QStringLiteral("fault ") + fault);
    const qsizetype sent = p.received().size();
    // Whole: the difference report's go-ahead; not whole: no to burning without it.
    p.op.questionAnswers << whole;
    p.click(ProgrammerControls::burnButton);
    const QList<int> received = p.received().mid(sent);
    const QList<int> backupRead = received.mid(0, received.indexOf(193));
    QCOMPARE(backupRead.count(228), reads);

    QCOMPARE(backups().size(), 1);
    QString backup;
    QVERIFY(TextCodec::readFile(QDir(SafeBurn::defaultBackupFolder()).filePath(backups().first()),
                                backup));
    QCOMPARE(imageOf(*MapText::parseAll(backup)), before);
    if (whole) {
        QVERIFY(!backup.contains("BAD"));
        QCOMPARE(p.status(), QStringLiteral("<- Programming O.K. ->"));
        QCOMPARE(ecuMemory(p), image);
        // "The E.C.U.'s map as last read" is now what the verify read back.
        QCOMPARE(imageOf(*MapText::parseAll(p.terminal.transfer().lastReadMap)), image);
        return;
    }
    // Kept with its bad block marked, and the tuner asked first (default no).
    QCOMPARE(backup.count("<CheckSum BAD !!!!!>"), 1);
    QVERIFY2(p.op.asked().last().contains("Burn without a whole backup?"),
             qPrintable(p.op.asked().join(u'\n')));
    QVERIFY(p.op.asked().last().contains("block 4"));
    QCOMPARE(p.op.confirmDefaults.last(), false);
    QVERIFY(!received.contains(193));
    QCOMPARE(ecuMemory(p), before);
    // It opens, but is not burned.
    QString refusal;
    QVERIFY(!SafeBurn::burnable(backup, &refusal));
    QVERIFY(refusal.contains("block 4"));
}

QTEST_MAIN(SafeBurnTest)
#include "tst_safeburn.moc"
