#include "MapBurner.h"

#include "common/Clock.h"
#include "common/Operator.h"
#include "common/TextCodec.h"
#include "link/SerialLine.h"
#include "MapText.h"
#include "TransferContext.h"

namespace MapBurner {

using namespace ProgrammerControls;

namespace {

// Progress levels per block: after loading, after its data (-1: not shown), after committing.
constexpr struct
{
    int loaded, written, committed;
} progressLevels[MapText::blocks] = {{0, -1, 1},   {2, -1, 3},   {4, -1, 5},   {6, 7, 8},
                                     {12, -1, 13}, {14, -1, 15}, {16, -1, 17}, {18, 19, 20}};

int progressLevel(int block, EcuProtocol::BurnStage stage)
{
    const auto &levels = progressLevels[block - 1];
    switch (stage) {
    case EcuProtocol::BurnStage::Loaded:
        return levels.loaded;
    case EcuProtocol::BurnStage::Written:
        return levels.written;
    case EcuProtocol::BurnStage::Committed:
        return levels.committed;
    }
    return -1;
}

// Reads the eight blocks back into LogText_Verify and compares them with what was burned;
// false when a block could not be read whole and good or differs.
bool verify(TransferContext &c, const MapText::Blocks &burned)
{
    c.setEnabled(readMapButton, false);
    c.setText(verifyText, MapText::header(MapText::title(c.firmware()), c.clock.now(), true));
    const EcuProtocol::Verify result =
        c.protocol.verifyMap(burned, [&c](int n, const BlockAnswer &answer) {
            c.append(verifyText,
                     MapText::blockSection(n, answer.data, answer.checksum, answer.checksumGood));
        });
    for (int n = 1; n <= MapText::blocks && !c.protocol.failed(); ++n) {
        const QString marker = MapText::startMarker(n);
        const int difference = result.firstDifference[n - 1];
        if (difference >= 0)
            c.log.append(QStringLiteral("Block Verify ERROR !!!!!! ") + marker +
                         QStringLiteral(" Byte # = ") + QString::number(difference) +
                         TextCodec::lineBreak);
        else
            c.log.append(QStringLiteral("Verify Program Block ") + marker +
                         QStringLiteral(" = O.K. !!!!!!") + TextCodec::lineBreak);
    }
    c.setEnabled(readMapButton, true);
    return result.allGood;
}

} // namespace

void burn(TransferContext &c)
{
    c.clearAction();
    if (!c.line().isOpen()) {
        c.noConnection();
        return;
    }
    c.protocol.clearFailure();
    c.setEnabled(burnButton, false);
    const QString source = c.text(mapText);
    if (source.isEmpty()) {
        c.setEnabled(burnButton, true);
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
        c.setEnabled(burnButton, true);
        return;
    }

    c.log.set(QString());
    c.protocol.burnMap(*blocks, [&c](int n, EcuProtocol::BurnStage stage) {
        const int level = progressLevel(n, stage);
        if (level >= 0)
            c.setProgress(level);
    });
    const bool verified = verify(c, *blocks);
    c.setProgress(26);

    if (c.protocol.failed() || !verified) {
        c.log.append(QStringLiteral("Programming FAIL !!!!"));
        c.status(QStringLiteral("Programming FAIL !!!!"), true);
        c.setProgress(0);
    } else {
        c.log.append(QStringLiteral("Programming O.K."));
        c.status(QStringLiteral("<- Programming O.K. ->"), false);
        c.setProgress(32);
    }
    c.setEnabled(burnButton, true);
}

} // namespace MapBurner
