/*
 * Drives three actions of the programmer window through a TransferContext: reading all 32 flash
 * pages into a listing, reading the map blocks into the state's ioBuf as records, and checking the
 * records held in ioBuf. decodeImage writes records one after another from offset 0, and
 * checkImage walks the same layout, so it checks what an earlier decode left in ioBuf. Each action
 * first clears the protocol's failure and stops asking once a failure is recorded. Each enables
 * the save and burn buttons only when every page or block was good.
 */
#include "FlashTools.h"

#include "common/TextCodec.h"
#include "link/SerialLine.h"
#include "MapText.h"
#include "TransferContext.h"

namespace FlashTools {

using namespace ProgrammerControls;

namespace {

// A record is a block's data, then its checksum byte and a block-number byte.
constexpr int recordSize = MapText::blockSize + 2;

QString hex(int value)
{
    // Upper case with no leading zero: 10 gives "A", 255 gives "FF".
    return QString::number(value, 16).toUpper();
}

QString hex2(int value)
{
    // Padded to two digits, so 10 gives "0A".
    return hex(value).rightJustified(2, u'0');
}

// The hexadecimal listing of a flash page: every byte without a leading zero and a TAB, a
// line break after every 16th.
QString hexLines(const QByteArray &bytes)
{
    QString lines;
    for (int i = 0; i < bytes.size(); ++i) {
        // Bytes 10 and 255 give "A", TAB, "FF", TAB; the sixteenth byte of each row is followed by
        // a line break.
        lines += hex(uchar(bytes.at(i))) + u'\t';
        if ((i + 1) % 16 == 0)
            lines += TextCodec::lineBreak;
    }
    return lines;
}

// The addressed dump of one record (data from `address` on).
QString dumpRows(const QByteArray &data, int address)
{
    QString rows = QStringLiteral("x") + hex(address) + u'\t';
    for (int i = 0; i < data.size(); ++i) {
        rows += hex2(uchar(data.at(i))) + u'\t';
        // A new row starts after every 16th byte but not after the last, so no empty row ends the
        // dump. Each row is headed by the address of its first byte: with data at 2048, the second
        // row starts with x810.
        if ((i + 1) % 16 == 0 && i + 1 < data.size())
            rows += TextCodec::lineBreak + QStringLiteral("x") + hex(address + i + 1) + u'\t';
    }
    return rows;
}

QString checksumVerdict(int checksum, int pcSum)
{
    // The ECU's checksum is compared with the low byte of the terminal's sum: a sum of 33000 gives
    // E8, so only a checksum of E8 is GOOD.
    return checksum == pcSum % 256 ? QStringLiteral("CheckSum GOOD = ") + hex(checksum)
                                   : QStringLiteral("CheckSum BAD !!!! PC= ") + hex(pcSum % 256) +
                                         QStringLiteral(" ECU= ") + hex(checksum);
}

} // namespace

void reset(TransferContext &c)
{
    // Clears the log, the map text and its red state, and the protocol's failure, so a new read
    // starts with failed() false.
    c.log.set(QString());
    c.setText(mapText, QString());
    c.log.setRed(false);
    c.protocol.clearFailure();
}

void readFlash(TransferContext &c)
{
    reset(c);
    // Without an open line nothing is asked for, and the FAIL path below is not reached.
    if (!c.line().isOpen()) {
        c.log.set(QStringLiteral("form1.MSComm1.PortOpen = False"));
        c.status(QStringLiteral("<- No Connection to E.C.U. ->"), true);
        return;
    }
    c.setText(verifyText, QString());
    int pagesGood = 0;
    // The loop stops at a failure or at a page that did not come. A page with a bad checksum is
    // listed and reading goes on, since readBlock does not record a bad checksum.
    for (int p = 0; p < EcuAnswer::flashPages && !c.protocol.failed(); ++p) {
        const BlockAnswer answer = c.protocol.readFlashPage(p);
        if (!answer.received)
            break;
        // The buttons follow each page as it comes; the final verdict below overrides them.
        c.setEnabled(saveButton, answer.checksumGood);
        c.setEnabled(burnButton, answer.checksumGood);
        c.append(mapText,
                 MapText::blockSection(p, answer.data, answer.checksum, answer.checksumGood));
        c.append(verifyText, hexLines(answer.data));
        // pagesGood adds 1 for each page whose checksum matched.
        pagesGood += answer.checksumGood;
    }
    // The listing ends with its verdict; only a whole, good flash can be saved.
    const bool allGood = pagesGood == EcuAnswer::flashPages;
    c.setEnabled(saveButton, allGood);
    c.setEnabled(burnButton, allGood);
    if (allGood) {
        c.log.append(QStringLiteral("<- Read FLASH O.K. ->"));
        c.status(QStringLiteral("<- Read FLASH O.K. ->"), false);
        return;
    }
    // After a recorded failure the partial listing is removed; a read that ended with only bad
    // checksums keeps it.
    if (c.protocol.failed())
        c.setText(mapText, QString());
    c.log.setRed(true);
    c.log.append(QStringLiteral("<- Read FLASH FAIL ->"));
    c.status(QStringLiteral("<- Read FLASH FAIL ->"), true);
}

void decodeImage(TransferContext &c)
{
    c.protocol.clearFailure();
    c.setText(mapText, QString());
    c.log.set(QString());
    int byteNo = 0;
    // address is where the dump of the first block starts; it advances by a block on each pass,
    // skipped passes included.
    int address = 2048;
    int decoded = 0;
    for (int n = 1; n <= MapText::blocks; ++n, address += MapText::blockSize) {
        // continue keeps n and address advancing; once a failure is recorded every later block is
        // skipped.
        if (c.protocol.failed())
            continue;
        // A closed line records no failure, so each remaining block comes here again and repeats
        // the message.
        if (!c.line().isOpen()) {
            c.log.set(QStringLiteral("form1.MSComm1.PortOpen = False"));
            c.setText(mapText, QStringLiteral(" NO CONNECTION"));
            continue;
        }
        const int code = EcuCommand::readMapBlock(n);
        const BlockAnswer answer =
            c.protocol.readBlock(code, MapText::blockSize, BlockPurpose::ImageDecoder);
        // readBlock has recorded the failure, so the later blocks are skipped.
        if (!answer.received) {
            c.setText(mapText, QString());
            continue;
        }
        const int recordStart = byteNo;
        // byteNo advances by a whole record only for a block that came, so the records sit back to
        // back from offset 0.
        c.state.ioBuf.replace(byteNo, MapText::blockSize, answer.data);
        byteNo += MapText::blockSize;
        c.state.ioBuf[byteNo++] = char(answer.checksum);
        c.state.ioBuf[byteNo++] = char(0); // the block-number byte
        // A bad checksum is recorded as a failure, so the blocks after it are not read and the
        // decode ends as FAIL.
        if (!answer.checksumGood)
            c.protocol.failChecksum(code, n);
        c.log.append(QStringLiteral("PCcmd= ") + QString::number(code) +
                     QStringLiteral(" ECUcmd=") + QString::number(answer.echo) +
                     TextCodec::lineBreak + TextCodec::lineBreak);
        c.append(mapText, QStringLiteral("Block #0\tbyteNo =x") + hex(recordStart) +
                              TextCodec::lineBreak + dumpRows(answer.data, address) +
                              TextCodec::lineBreak + QStringLiteral("CheckSum BYTE = ") +
                              hex(answer.checksum) + QStringLiteral(" CMD BYTE = ") +
                              hex(answer.echo) + QStringLiteral(" Write BLKno Byte = 0") +
                              TextCodec::lineBreak + checksumVerdict(answer.checksum, answer.sum) +
                              TextCodec::lineBreak + TextCodec::lineBreak);
        // decoded counts the blocks that came with a good checksum.
        decoded += answer.checksumGood;
    }
    // Only an image whose every block came good may be saved or burned.
    c.setEnabled(saveButton, decoded == MapText::blocks);
    c.setEnabled(burnButton, decoded == MapText::blocks);
    // byteNo is the number of record bytes written: with 256-byte blocks, eight records end at
    // 2064, x810.
    c.log.append(QStringLiteral("DeCode HEX byteNo= ") + hex(byteNo) +
                 QStringLiteral(" ASC byteNo= ") + QString::number(byteNo) + TextCodec::lineBreak +
                 TextCodec::lineBreak);
    if (decoded == MapText::blocks) {
        c.status(QStringLiteral("<- DeCode O.K. ->"), false);
    } else {
        c.log.setRed(true);
        c.log.append(QStringLiteral("<- DeCode FAIL ->"));
        c.status(QStringLiteral("<- DeCode FAIL ->"), true);
    }
}

void checkImage(TransferContext &c)
{
    c.protocol.clearFailure();
    c.setText(verifyText, QString());
    int byteNo = 0;
    // The records are read from a copy of ioBuf taken here.
    const QByteArray image = c.state.ioBuf;
    c.log.append(QStringLiteral("Write_Array UBound(MAXbuf) =4096") + TextCodec::lineBreak);
    int address = 2048;
    int record = 0;
    // The loop stops after the first record whose checksum fails, but that record is still dumped.
    for (; record < MapText::blocks && !c.protocol.failed(); ++record) {
        const int start = byteNo;
        const QByteArray data = image.mid(start, MapText::blockSize);
        int sum = 0;
        for (const char byte : data)
            sum += uchar(byte);
        // Each record, checksum and block-number byte included, is copied to the same offset of
        // ioMemBufLarge.
        c.state.ioMemBufLarge.replace(start, recordSize, image.mid(start, recordSize));
        const int checksum = uchar(image.at(start + MapText::blockSize));
        const int blockNumber = uchar(image.at(start + MapText::blockSize + 1));
        byteNo = start + recordSize;
        // Recorded with command 0 and no byte, so the failure describes itself as at the start of
        // block record + 1.
        if (checksum != sum % 256)
            c.protocol.failChecksum(0, record + 1);
        c.append(verifyText, QStringLiteral("Block #%1\tbyteNo =x").arg(record) + hex(start) +
                                 TextCodec::lineBreak + dumpRows(data, address) +
                                 TextCodec::lineBreak + QStringLiteral("CheckSum BYTE = ") +
                                 hex(checksum) + QStringLiteral("  READ BLKno Byte =") +
                                 hex(blockNumber) + QStringLiteral(" BLKno address =") +
                                 hex(start + MapText::blockSize + 1) + TextCodec::lineBreak +
                                 checksumVerdict(checksum, sum) + TextCodec::lineBreak +
                                 TextCodec::lineBreak);
        address += MapText::blockSize;
    }
    // Save and burn open only when no record's checksum failed.
    c.setEnabled(saveButton, !c.protocol.failed());
    c.setEnabled(burnButton, !c.protocol.failed());
    c.log.append(QStringLiteral(" WriTe HEX byteNo= ") + hex(byteNo) +
                 QStringLiteral(" ASC byteNo= ") + QString::number(byteNo) + TextCodec::lineBreak +
                 QStringLiteral("   ASC BLKno= 7") + TextCodec::lineBreak + TextCodec::lineBreak);
    if (c.protocol.failed()) {
        c.log.setRed(true);
        c.log.append(QStringLiteral("<- Image check FAIL ->"));
        c.status(QStringLiteral("<- Image check FAIL ->"), true);
    } else {
        c.status(QStringLiteral("<- Image check O.K. ->"), false);
    }
}

} // namespace FlashTools
