#include "MapBurner.h"

#include "common/Clock.h"
#include "common/Operator.h"
#include "link/SerialLine.h"
#include "MapText.h"
#include "TransferContext.h"

namespace MapBurner {

namespace {

const QString br = QStringLiteral("\r\n");

// Progress levels per block: after parsing, after its data (-1: not shown), after 193, 194.
constexpr struct
{
    int parsed, written, committed;
} progressLevels[MapText::blocks] = {{0, -1, 1},   {2, -1, 3},   {4, -1, 5},   {6, 7, 8},
                                     {12, -1, 13}, {14, -1, 15}, {16, -1, 17}, {18, 19, 20}};

// Reads the eight blocks back into LogText_Verify and compares them with what was burned;
// false when a block could not be read whole and good or differs.
bool verify(TransferContext &c, const MapText::Blocks &burned)
{
    c.setEnabled("READecu_EEPROM", false);
    const QString title = c.firmware() ? QStringLiteral("Quorvanta Vyn Flash Ver 1.0 ")
                                       : QStringLiteral("Quorvanta Vyn Maps Ver 1.0 ");
    c.setText("LogText_Verify", MapText::header(title, c.clock.now(), true));
    MapText::Blocks readBack;
    bool good = true;
    for (int n = 1; n <= MapText::blocks; ++n) {
        const TransferLink::Answer answer =
            c.link.readBlock(224 + n, MapText::blockSize, TransferLink::ReadVariant::VerifyRead);
        if (!answer.received) {
            good = false;
            continue;
        }
        readBack[n - 1] = answer.data;
        c.append("LogText_Verify",
                 MapText::blockSection(QStringLiteral("START~%1").arg(n),
                                       QStringLiteral("END~%1").arg(n), answer.data,
                                       answer.checksum, answer.checksumGood));
        good = good && answer.checksumGood;
    }
    for (int n = 1; n <= MapText::blocks && !c.link.failed(); ++n) {
        const QByteArray &source = burned[n - 1];
        const QByteArray &ecu = readBack[n - 1];
        const QString marker = QStringLiteral("START~%1").arg(n);
        qsizetype i = 0;
        while (i < source.size() && i < ecu.size() && source.at(i) == ecu.at(i))
            ++i;
        if (i < source.size()) {
            c.link.appendLog(QStringLiteral("Block Verify ERROR !!!!!! ") + marker +
                             QStringLiteral(" Byte # = ") + QString::number(i) + br);
            good = false;
        } else {
            c.link.appendLog(QStringLiteral("Verify Program Block ") + marker +
                             QStringLiteral(" = O.K. !!!!!!") + br);
        }
    }
    c.setEnabled("READecu_EEPROM", true);
    return good && !c.link.failed();
}

} // namespace

void burn(TransferContext &c)
{
    c.clearAction();
    if (!c.link.line().isOpen()) {
        c.noConnection();
        return;
    }
    c.state.transferFailed = false;
    c.setEnabled("SENDecu_FILE", false);
    const QString source = c.text("LogText");
    if (source.isEmpty()) {
        c.setEnabled("SENDecu_FILE", true);
        return;
    }
    QString error;
    const std::optional<MapText::Blocks> blocks = MapText::parseAll(source, &error);
    if (!blocks) {
        c.op.beep();
        c.op.message(QStringLiteral("This map cannot be burned: %1.\r\nNothing was sent to the "
                                    "E.C.U.; its memory is unchanged.")
                         .arg(error),
                     Operator::Icon::Error);
        c.status(QStringLiteral("<- MAP not burned: ") + error + QStringLiteral(" ->"), true);
        c.setEnabled("SENDecu_FILE", true);
        return;
    }

    c.link.setLog(QString());
    c.link.sendCommand(193);
    c.link.sendCommand(195);
    for (int n = 1; n <= MapText::blocks; ++n) {
        const auto &levels = progressLevels[n - 1];
        c.state.ioMemBuf.replace(0, MapText::blockSize, (*blocks)[n - 1]);
        c.setProgress(levels.parsed);
        c.link.sendCommand(240 + n);
        c.link.writeBlock();
        if (levels.written >= 0)
            c.setProgress(levels.written);
        c.link.sendCommand(193);
        c.link.sendCommand(194);
        c.setProgress(levels.committed);
    }
    const bool verified = verify(c, *blocks);
    c.setProgress(26);

    if (c.link.failed() || !verified) {
        c.link.appendLog(QStringLiteral("Programming FAIL !!!!"));
        c.status(QStringLiteral("Programming FAIL !!!!"), true);
        c.setProgress(0);
    } else {
        c.link.appendLog(QStringLiteral("Programming O.K."));
        c.status(QStringLiteral("<- Programming O.K. ->"), false);
        c.setProgress(32);
    }
    c.setEnabled("SENDecu_FILE", true);
}

} // namespace MapBurner
