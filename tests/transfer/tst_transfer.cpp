// The transfer protocol and the map text on the core: primitives over an in-memory line whose
// answers the test scripts, the map text's layout and parser, the capture texts.
#include "common/ControlPanel.h"
#include "link/LinkLamps.h"
#include "link/MemorySerialLine.h"
#include "transfer/EcuProtocol.h"
#include "transfer/MapFiles.h"
#include "transfer/MapText.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/ScreenCapture.h"
#include "transfer/TransferLog.h"
#include "transfer/TransferState.h"

#include <QtTest>

namespace {

// Bundles everything a protocol test needs: the in-memory line, the transfer state, a control
// panel holding the programmer controls, the lamps, the log and the protocol. Members are built in
// declaration order, so `transferLog` is built after `window` and `lamps`, and `link` after
// `line`, `state` and `transferLog`. Reordering these fields would hand the constructors objects
// that are not built yet.
struct Link
{
    MemorySerialLine line;
    TransferState state;
    ControlPanel window{ProgrammerControls::names()};
    LinkLamps lamps;
    TransferLog transferLog;
    EcuProtocol link;

    explicit Link(TransferLog::Dialect dialect = TransferLog::Dialect::Firmware)
        : transferLog(window, dialect, lamps), link(line, state, &transferLog)
    {
        // The line is opened once here, so each test can write to it straight away.
        line.open();
    }
    QString log() const { return window.text(ProgrammerControls::transferLog); }
    // Only firmware-dialect failures are expected to turn the log text red; the echo test checks
    // this against both dialects.
    bool logRed() const { return window.fore(ProgrammerControls::transferLog) == Colors::red; }
    // The ECU answers every written byte with `answer(byte)` after `polls` polls.
    void answer(std::function<QByteArray(uchar)> answer, int polls = 3)
    {
        // Assigning replaces any earlier handler. Only the first byte of each write is passed to
        // `answer`, so the protocol is expected to write one byte at a time. The reply is queued
        // through `feedAfterPolls` with the given poll count.
        line.onWrite = [this, answer, polls](const QByteArray &bytes) {
            line.feedAfterPolls(answer(uchar(bytes.at(0))), polls);
        };
    }
};

// Builds an ECU block reply: the data, then a checksum byte of (sum of unsigned bytes +
// checksumOffset) mod 256, then the command. For the bytes 0..255 the sum is 32640, which is 128
// mod 256; an offset of 1 sends 129, the mismatch the bad-checksum rows expect.
QByteArray blockAnswer(const QByteArray &data, int checksumOffset, int command)
{
    int sum = 0;
    for (const char b : data)
        sum += uchar(b);
    return data + char((sum + checksumOffset) % 256) + char(command);
}

// A map memory on the far side of an in-memory line: command echoes, block writes with a
// per-byte echo, block reads with their checksum. `wrongEcho` inverts the echo of one data
// byte (block, index), as a line fault would; the byte is stored right.
struct MemoryEcu
{
    // Eight blocks of 256 bytes, all 0xFF until written.
    QByteArray memory = QByteArray(8 * 256, char(0xFF));
    int writing = 0; // the block being written, 0 when none
    int index = 0;
    // Blocks being written are numbered 1 to 8, so the default block 0 never matches and every
    // echo is right.
    std::pair<int, int> wrongEcho{0, -1};

    // In write mode each byte is stored, echoed and counted; after the 256th byte the memory
    // leaves write mode. Outside write mode the byte is taken as a command code.
    QByteArray answer(uchar byte)
    {
        if (writing) {
            memory[(writing - 1) * 256 + index] = char(byte);
            // The comparison happens before `index` is incremented, so the index in `wrongEcho` is
            // 0-based: {3, 10} hits the 11th byte of block 3.
            const bool wrong = wrongEcho == std::pair(writing, index);
            if (++index == 256)
                writing = 0;
            return QByteArray(1, char(wrong ? ~byte : byte));
        }
        // Codes 225 to 232 read blocks 1 to 8. For example, 227 returns bytes 512..767, a checksum
        // with offset 0, and 227.
        if (byte >= 225 && byte <= 232)
            return blockAnswer(memory.mid((byte - 225) * 256, 256), 0, byte);
        // Codes 241 to 248 enter write mode for blocks 1 to 8. The code itself is still echoed by
        // the return below, because the comma expression falls through.
        if (byte >= 241 && byte <= 248)
            writing = byte - 240, index = 0;
        return QByteArray(1, char(byte));
    }
};

} // namespace

class TransferTest : public QObject
{
    Q_OBJECT
private slots:
    void echoOnTheLastPollAndOnThe80000th_data();
    void echoOnTheLastPollAndOnThe80000th();
    void afterAFailureNothingMoreIsWritten();
    void blockChecksumVerdicts_data();
    void blockChecksumVerdicts();
    void burnedBytesAreEchoed();
    void identityAnswer();
    void burnAndVerifyWithoutAWindow();
    void mapTextLayout();
    void mapTextParser_data();
    void mapTextParser();
    void captureEntries();
    void imageListing();
};

// The echo must arrive before poll 80000: on poll 79999 the command passes, on 80000 it times out.
// The `logged` column holds only the expected start of the log.
void TransferTest::echoOnTheLastPollAndOnThe80000th_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<int>("poll");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("logged");
    const QString pass = QStringLiteral("EEprom_CMD to ECU=193 <-----> PASS. ");
    QTest::newRow("firmware: on poll 79999") << true << QByteArray("\xC1") << 79999 << true << pass;
    QTest::newRow("firmware: on poll 80000")
        << true << QByteArray("\xC1") << 80000 << false
        << "NO DATA BACK from ECU= Timed out FAIL !!!\r\ninBufferCount was 1\r\nEEprom_CMD was to "
           "ECU=193\r\n\r\n";
    QTest::newRow("maps: on poll 80000")
        << false << QByteArray("\xC1") << 80000 << false
        << "eepromCMD Fail(nTimer =80000) = Timed out FAIL !!! 1\r\n";
    QTest::newRow("two bytes for one")
        << true << QByteArray("\xC1\xC1") << 5 << false
        << "NO DATA BACK from ECU= Timed out FAIL !!!\r\ninBufferCount was 2\r\nEEprom_CMD was to "
           "ECU=193\r\n\r\n";
    QTest::newRow("wrong echo")
        << true << QByteArray("\xC0") << 5 << false
        << "CMD FAIL!!!! to ECU=193 FAIL!!! Byte_EEprom from ECU= 192 nTimer= 5\r\n\r\n";
}

// Whatever the outcome, `command(193)` must write the single byte 0xC1 (193) and set `failed()`
// exactly when it returns false.
void TransferTest::echoOnTheLastPollAndOnThe80000th()
{
    QFETCH(bool, firmware);
    QFETCH(QByteArray, echo);
    QFETCH(int, poll);
    QFETCH(bool, passes);
    QFETCH(QString, logged);
    // The dialect chooses only the wording and colour of the log; the protocol steps are the same.
    Link l(firmware ? TransferLog::Dialect::Firmware : TransferLog::Dialect::Maps);
    l.answer([echo](uchar) { return echo; }, poll);
    QCOMPARE(l.link.command(193), passes);
    QCOMPARE(l.link.failed(), !passes);
    QVERIFY2(l.log().startsWith(logged), qPrintable(l.log()));
    QCOMPARE(l.logRed(), firmware && !passes);
    QCOMPARE(l.line.written(), QByteArray("\xC1"));
}

// Once a command fails, the protocol is in a failed state that later calls respect until it is
// cleared.
void TransferTest::afterAFailureNothingMoreIsWritten()
{
    Link l;
    l.answer([](uchar) { return QByteArray(); }); // silence
    QVERIFY(!l.link.command(193));
    const QString log = l.log();
    // With no handler, any further write would go unanswered. The checks below rely on the written
    // bytes and the log staying exactly as they were.
    l.line.onWrite = nullptr;
    // Later commands, blocks and burns of the operation send nothing and log nothing: the
    // ECU may still be waiting for the rest of a block.
    QVERIFY(!l.link.command(195));
    QVERIFY(!l.link.writeBlock(QByteArray(256, '\0')));
    // 225 is the read code for block 1.
    QVERIFY(!l.link.readBlock(225, 256, BlockPurpose::MapRead).received);
    QCOMPARE(l.line.written(), QByteArray("\xC1"));
    QCOMPARE(l.log(), log);
}

// `offset` is added to the ECU's checksum: 0 makes both sides agree, 1 yields PC 128 against ECU
// 129. The purpose is stored as an int column and cast back with BlockPurpose(variant).
void TransferTest::blockChecksumVerdicts_data()
{
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("logged");
    using V = BlockPurpose;
    QTest::newRow("firmware read, good")
        << true << int(V::MapRead) << 0 << "PCcmd= 227 ECUcmd=227\r\nCHECKSUM was GOOD\r\n\r\n";
    QTest::newRow("firmware read, bad")
        << true << int(V::MapRead) << 1
        << "\r\n CMD out was = 227 ECUcmd=227\r\n Error CHECKSUM BAD !!!! PC chk= 128 ECU chk "
           "MAXbuf(256)=129\r\n";
    QTest::newRow("maps read, good")
        << false << int(V::MapRead) << 0 << "CHECKSUM GOOD & PCcmd= 227 ECUcmd=227\r\n";
    QTest::newRow("verify, bad")
        << false << int(V::VerifyRead) << 1
        << " Error CHECKSUM BAD !!!! PC chk= 128 ECU chk MAXbuf(256)=129\r\n\r\n PCcmd= 227 "
           "ECUcmd=227\r\n";
}

void TransferTest::blockChecksumVerdicts()
{
    QFETCH(bool, firmware);
    QFETCH(int, variant);
    QFETCH(int, offset);
    QFETCH(QString, logged);
    Link l(firmware ? TransferLog::Dialect::Firmware : TransferLog::Dialect::Maps);
    QByteArray data;
    for (int i = 0; i < 256; ++i)
        data += char(i);
    // Captures `data` and `offset` by reference; both outlive `l`.
    l.answer([&](uchar code) { return blockAnswer(data, offset, code); });
    const BlockAnswer answer = l.link.readBlock(227, 256, BlockPurpose(variant));
    QVERIFY(answer.received);
    QCOMPARE(answer.data, data);
    QCOMPARE(answer.checksumGood, offset == 0);
    QCOMPARE(l.log(), logged);
    QVERIFY(!l.link.failed()); // a bad checksum is the caller's verdict
    // The reported sum is the raw total before the modulo: 0 + 1 + ... + 255 = 32640 = 255 × 128.
    QCOMPARE(answer.sum, 255 * 128);
}

void TransferTest::burnedBytesAreEchoed()
{
    Link l;
    for (int i = 0; i < 256; ++i)
        l.state.ioMemBuf[i] = char(i);
    l.answer([](uchar byte) { return QByteArray(1, char(byte)); });
    QVERIFY(l.link.writeBlock(l.state.ioMemBuf.left(256)));
    QCOMPARE(l.line.written(), l.state.ioMemBuf.left(256));
    QVERIFY(l.log().startsWith("* FINISHED 256 LOOP *  nTimer= "));

    // A wrong echo of byte 10: the block stops there and the operation has failed.
    Link w;
    for (int i = 0; i < 256; ++i)
        w.state.ioMemBuf[i] = char(i);
    // Byte 10 is echoed as 99. Bytes 0 through 10 go out, which gives the 11 written bytes checked
    // below, and nothing is sent after the mismatch.
    w.answer([](uchar byte) { return QByteArray(1, char(byte == 10 ? 99 : byte)); });
    QVERIFY(!w.link.writeBlock(w.state.ioMemBuf.left(256)));
    QCOMPARE(w.line.written().size(), 11);
    QCOMPARE(w.log(), QStringLiteral("IOmemBuf(A) <> Byte_EEprom = FAIL !!!\r\n"));
    QVERIFY(w.link.failed());
}

// The 51-byte identity reply is cut into fixed widths of 16, 9, 8 and 16 characters. That covers
// 49 characters, so the trailing "XY" lands in no field. The lamps start in opposite states to
// show that each one is flipped.
void TransferTest::identityAnswer()
{
    Link l;
    l.lamps.set(LinkLamps::Lamp::Send, false);
    l.lamps.set(LinkLamps::Lamp::Receive, true);
    const QByteArray answer = "Quorvanta ECU A Setup 01Prog 0001ECU-ID-000000042XY";
    QCOMPARE(answer.size(), 51);
    l.answer([&](uchar) { return answer; });
    QVERIFY(l.link.readIdentity());
    // The identity request is the single byte 0xFE (254).
    QCOMPARE(l.line.written(), QByteArray("\xFE"));
    QCOMPARE(l.state.identity.description, QStringLiteral("Quorvanta ECU A "));
    QCOMPARE(l.state.identity.setupType, QStringLiteral("Setup 01P"));
    QCOMPARE(l.state.identity.programType, QStringLiteral("rog 0001"));
    QCOMPARE(l.state.identity.ecuId, QStringLiteral("ECU-ID-000000042"));
    QVERIFY(l.lamps.red(LinkLamps::Lamp::Send)); // each lamp toggled
    QVERIFY(!l.lamps.red(LinkLamps::Lamp::Receive));
}

// Drives MemoryEcu through a protocol built with no log, answering each byte after 2 polls.
void TransferTest::burnAndVerifyWithoutAWindow()
{
    // The protocol alone: no window, no log, only the line and the state.
    MemorySerialLine line;
    line.open();
    TransferState state;
    EcuProtocol protocol(line, state);
    MemoryEcu ecu;
    line.onWrite = [&](const QByteArray &bytes) {
        line.feedAfterPolls(ecu.answer(uchar(bytes.at(0))), 2);
    };
    EcuProtocol::MapBlocks source;
    // Byte i of block n is (n × 37 + i) mod 256, so no two blocks are equal and a misplaced block
    // would show.
    for (int n = 0; n < 8; ++n)
        for (int i = 0; i < 256; ++i)
            source[n] += char((n * 37 + i) % 256);

    QList<int> committed;
    QVERIFY(protocol.burnMap(source, [&](int block, EcuProtocol::BurnStage stage) {
        if (stage == EcuProtocol::BurnStage::Committed)
            committed << block;
    }));
    // Commits are reported with 1-based block numbers, one per block, in order.
    QCOMPARE(committed, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (int n = 0; n < 8; ++n)
        QCOMPARE(ecu.memory.mid(n * 256, 256), source[n]);
    int blocksSeen = 0;
    const EcuProtocol::Verify verify =
        protocol.verifyMap(source, [&](int, const BlockAnswer &) { ++blocksSeen; });
    QVERIFY(verify.allGood);
    QCOMPARE(blocksSeen, 8);
    // -1 marks a block with no difference; index 4 is block 5.
    QCOMPARE(verify.firstDifference[4], -1);

    // A difference in block 5 at byte 17 is found and named.
    ecu.memory[4 * 256 + 17] = char(0);
    const EcuProtocol::Verify differs = protocol.verifyMap(source, {});
    QVERIFY(!differs.allGood);
    QCOMPARE(differs.firstDifference[4], 17);

    // A wrong echo of byte 10 of block 3: the failure says where, and nothing more goes out.
    ecu.wrongEcho = {3, 10};
    // Resetting the failure and the written bytes makes the checks below describe only this burn.
    protocol.clearFailure();
    line.clearWritten();
    QVERIFY(!protocol.burnMap(source, {}));
    QCOMPARE(protocol.failure().kind, TransferFailure::Kind::WrongEcho);
    QCOMPARE(protocol.failure().block, 3);
    QCOMPARE(protocol.failure().byte, 10);
    const QByteArray written = line.written();
    // source[2] is block 3. Its bytes 0 through 10 are the last ones sent, ending with the one
    // that came back wrong.
    QVERIFY(written.endsWith(source[2].left(11)));
}

void TransferTest::mapTextLayout()
{
    const QString zeros = MapText::blockSection(1, QByteArray(256, '\0'), 0, true);
    QVERIFY(zeros.startsWith("\r\nProgram Details\r\nSTART~1\r\n000\t000\t"));
    // 256 zero values plus the file and ECU checksums make 258 occurrences of "000\t".
    QCOMPARE(zeros.count(QStringLiteral("000\t")), 256 + 2); // and both checksums
    QVERIFY(zeros.endsWith("\t000\t\r\nEND~1\r\nCheckSum File=000\tCheckSum ECU=000\t<CheckSum "
                           "GOOD>\r\n"));
    const QString full = MapText::blockSection(2, QByteArray(256, '\xFF'), 0, true);
    // 256 × 255 = 65280 = 255 × 256, so the file checksum wraps to 000.
    QVERIFY(full.contains("CheckSum File=000\t")); // 65280 modulo 256
    QCOMPARE(full.count(QStringLiteral("255\t")), 256);
    QCOMPARE(MapText::header(QStringLiteral("Quorvanta Vyn Maps Ver 1.0 "),
                             QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)), false),
             QStringLiteral("Quorvanta Vyn Maps Ver 1.0 \r\n\r\nDate Created -\r\nSaturday, March "
                            "7, 2026   02:05:09 pm \r\n\r\n"));
}

// Block n is filled with n except bytes 0, 1, 2 and 16, which are set to 0, 1, 2 and 200. Each bad
// row damages one place of this text.
void TransferTest::mapTextParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QString>("error");
    QString good;
    for (int n = 1; n <= 8; ++n) {
        QByteArray data(256, char(n));
        data[0] = 0, data[1] = 1, data[2] = 2, data[16] = char(200);
        good += MapText::blockSection(n, data, 0, true);
    }
    QTest::newRow("eight blocks") << good << true << QString();
    QString missing = good;
    missing.replace(QStringLiteral("END~6"), QStringLiteral("END~X"));
    QTest::newRow("no end marker") << missing << false << "Block 6: no END~6 marker";
    QString big = good;
    // The first "200\t" is value 17 of block 1, because byte 16 is counted from 1 in the message.
    big.replace(big.indexOf(QStringLiteral("200\t")), 3, QStringLiteral("256"));
    QTest::newRow("256") << big << false
                         << "Block 1: value 17 \"256\" is not a number from 0 to 255";
    QString letters = good;
    // The last "008\t" is value 256 of block 8.
    letters.replace(letters.lastIndexOf(QStringLiteral("008\t")), 3, QStringLiteral("0x8"));
    QTest::newRow("not a number") << letters << false
                                  << "Block 8: value 256 \"0x8\" is not a number from 0 to 255";
    QString shortBlock = good;
    // "START~3" plus its line break is 9 characters, so this removes the first "000\t" of block 3,
    // leaving 255 values.
    shortBlock.remove(shortBlock.indexOf(QStringLiteral("START~3")) + 9, 4);
    QTest::newRow("255 values") << shortBlock << false << "Block 3: 255 values instead of 256";
    QTest::newRow("a hexadecimal image")
        << QStringLiteral("0,FF,1A,") << false << "Block 1: no START~1 marker";
}

void TransferTest::mapTextParser()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QString error;
    const auto blocks = MapText::parseAll(text, &error);
    QCOMPARE(bool(blocks), parses);
    // QTEST compares `error` with the row's "error" column, so a successful parse must leave the
    // error empty.
    QTEST(error, "error");
    if (blocks) {
        QCOMPARE(uchar((*blocks)[0].at(0)), 0);
        QCOMPARE(uchar((*blocks)[0].at(1)), 1);
        QCOMPARE(uchar((*blocks)[0].at(2)), 2);
        QCOMPARE(uchar((*blocks)[0].at(16)), 200); // the value after a line break
        QCOMPARE(uchar((*blocks)[7].at(255)), 8);
    }
}

// A page block names its page, then lists 16 slots four to a line, each as a two-digit number and
// its text, and ends with a blank line.
void TransferTest::captureEntries()
{
    QStringList slotTexts;
    for (int k = 1; k <= 16; ++k)
        slotTexts << QStringLiteral("Setting %1").arg(k);
    const QString block = ScreenCapture::pageBlock(QStringLiteral("3"), slotTexts);
    QVERIFY(block.startsWith("PAGE No.3\r\n Screen No.(xx)\r\n(01) Setting 1 \t(02) Setting 2 \t"));
    QVERIFY(block.contains("(04) Setting 4 \r\n(05) "));
    QVERIFY(block.endsWith("(16) Setting 16 \r\n\r\n"));
    // Slot 3 gets a space after its number and ends with a tab. Slots 4 and 16 close a line: 4
    // with a line break, 16 with an extra blank line.
    QCOMPARE(ScreenCapture::directEntry(3, QStringLiteral("Idle speed      ")),
             QStringLiteral("(03) Idle speed        \t"));
    QCOMPARE(ScreenCapture::directEntry(4, QStringLiteral("Idle speed      ")),
             QStringLiteral("(04)Idle speed        \r\n"));
    QCOMPARE(ScreenCapture::directEntry(16, QStringLiteral("Idle speed      ")),
             QStringLiteral("(16)Idle speed        \r\n\r\n"));
}

void TransferTest::imageListing()
{
    // Upper-case hexadecimal without leading zeros, a comma after every value.
    QCOMPARE(MapFiles::hexList(QByteArray::fromHex("00090f10a0ff")),
             QStringLiteral("0,9,F,10,A0,FF,"));
    // Empty input gives an empty string with no trailing comma.
    QCOMPARE(MapFiles::hexList(QByteArray()), QString());
}

// QTEST_MAIN provides main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TransferTest)
#include "tst_transfer.moc"
