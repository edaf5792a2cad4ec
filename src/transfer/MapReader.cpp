#include "MapReader.h"

#include "common/Clock.h"
#include "link/SerialLine.h"
#include "MapText.h"
#include "TransferContext.h"

namespace MapReader {

void read(TransferContext &c)
{
    if (!c.link.line().isOpen()) {
        c.noConnection();
        return;
    }
    if (c.firmware())
        c.state.byteNo = 0;
    c.state.transferFailed = false;
    c.setEnabled("READecu_EEPROM", false);
    c.clearAction();

    const QString title = c.firmware() ? QStringLiteral("Quorvanta Vyn Flash Ver 1.0 ")
                                       : QStringLiteral("Quorvanta Vyn Maps Ver 1.0 ");
    c.setText("LogText", MapText::header(title, c.clock.now(), c.firmware()));
    c.link.setLog(QString());
    c.setText("LogText_Verify", QString());
    c.link.readEcuIdentity();
    c.append("LogText", MapText::identityLines(c.state.identity));

    bool allGood = true;
    QByteArray image;
    for (int n = 1; n <= MapText::blocks && !c.link.failed(); ++n) {
        const TransferLink::Answer answer =
            c.link.readBlock(224 + n, MapText::blockSize, TransferLink::ReadVariant::MapRead);
        if (!answer.received)
            break;
        image += answer.data;
        c.append("LogText", MapText::blockSection(QStringLiteral("START~%1").arg(n),
                                                  QStringLiteral("END~%1").arg(n), answer.data,
                                                  answer.checksum, answer.checksumGood));
        allGood = allGood && answer.checksumGood;
        c.setProgress(allGood ? 4 * n : 0);
    }

    const bool complete = !c.link.failed() && image.size() == MapText::blocks * MapText::blockSize;
    if (!complete) {
        // Timed out or the line went: no map text, and the description stays as it was.
        c.setText("LogText", QString());
        c.status(QStringLiteral("<- Read E.C.U. MAP FAIL ->"), true);
        c.setProgress(0);
        c.setEnabled("READecu_EEPROM", true);
        return;
    }
    if (c.firmware()) {
        c.state.ioBuf.replace(0, image.size(), image);
        c.state.byteNo = int(image.size());
    }
    const QString description = MapText::description(c.text("LogText")).value_or(QString());
    c.link.appendLog(description);
    c.setText("Text_ID", description);
    if (allGood) {
        c.setEnabled("save", true);
        c.setEnabled("SENDecu_FILE", true);
        c.status(QStringLiteral("<- Read E.C.U. MAP O.K. ->"), false);
    } else {
        // A block the ECU reports differently from what came: never saved nor burned.
        c.status(QStringLiteral("<- Read E.C.U. MAP FAIL: CheckSum BAD ->"), true);
        c.setProgress(0);
    }
    c.setEnabled("READecu_EEPROM", true);
}

} // namespace MapReader
