/*
 * Reads the ECU's identity and its map blocks into the map text box, advancing the progress bar as
 * each block arrives. A complete read with every checksum good keeps the text and enables save and
 * burn. A failed or incomplete read clears the text and shows a red failure status.
 */
#include "MapReader.h"

#include "common/Clock.h"
#include "link/SerialLine.h"
#include "MapText.h"
#include "TransferContext.h"

namespace MapReader {

using namespace ProgrammerControls;

void read(TransferContext &c)
{
    // With the line closed, nothing is cleared or disabled; the context reports the missing
    // connection instead.
    if (!c.line().isOpen()) {
        c.noConnection();
        return;
    }
    c.protocol.clearFailure();
    // The read button stays disabled for the whole read and is enabled again on both exit paths
    // below.
    c.setEnabled(readMapButton, false);
    c.clearAction();

    // The firmware flag chooses the title and puts a TAB before the date in the firmware window,
    // or a line break in the maps window.
    c.setText(mapText, MapText::header(MapText::title(c.firmware()), c.clock.now(), c.firmware()));
    c.log.set(QString());
    c.setText(verifyText, QString());
    bool allGood = true;
    const EcuProtocol::MapRead read = c.protocol.readMap(
        [&c] { c.append(mapText, MapText::identityLines(c.state.identity)); },
        [&c, &allGood](int n, const BlockAnswer &answer) {
            c.append(mapText,
                     MapText::blockSection(n, answer.data, answer.checksum, answer.checksumGood));
            allGood = allGood && answer.checksumGood;
            // Progress is 4 a block, so block 3 sets 12 and block 8 sets 32; after the first bad
            // checksum it stays at 0 for the rest of the read.
            c.setProgress(allGood ? 4 * n : 0);
        });

    if (c.protocol.failed() || !read.complete()) {
        // Timed out or the line went: no map text, and the description stays as it was.
        c.setText(mapText, QString());
        c.status(QStringLiteral("<- Read E.C.U. MAP FAIL ->"), true);
        c.setProgress(0);
        c.setEnabled(readMapButton, true);
        return;
    }
    // Only the firmware window copies the read bytes over the start of ioBuf, as many bytes as the
    // image holds.
    if (c.firmware())
        c.state.ioBuf.replace(0, read.image.size(), read.image);
    const QString description = MapText::description(c.text(mapText)).value_or(QString());
    c.log.append(description);
    c.setText(ProgrammerControls::description, description);
    if (read.allGood) {
        c.state.lastReadMap = c.text(mapText);
        c.setEnabled(saveButton, true);
        c.setEnabled(burnButton, true);
        c.status(QStringLiteral("<- Read E.C.U. MAP O.K. ->"), false);
    } else {
        // A block the ECU reports differently from what came: never saved nor burned.
        c.status(QStringLiteral("<- Read E.C.U. MAP FAIL: CheckSum BAD ->"), true);
        c.setProgress(0);
    }
    c.setEnabled(readMapButton, true);
}

} // namespace MapReader
