/*
 * Runs the window's burn and mass erase through SafeBurn. Each entry checks the serial line and
 * builds a WindowBurn delegate on the stack. The delegate turns SafeBurn's questions into operator
 * dialogs and its progress into the progress bar and LogText_Verify. SafeBurn then runs to its
 * end, and the Result it returns is turned into status text, log lines, a progress level and, for
 * refusals and failures, one message box. When the Result carries the ECU's map text, that text
 * replaces state.lastReadMap, whatever the outcome.
 */
#include "MapBurner.h"

#include "common/Clock.h"
#include "common/Operator.h"
#include "common/TextCodec.h"
#include "link/SerialLine.h"
#include "MapText.h"
#include "SafeBurn.h"
#include "TransferContext.h"

#include <QDir>

namespace MapBurner {

using namespace ProgrammerControls;

namespace {

// Progress levels per block: after loading, after its data (-1: not shown), after committing.
constexpr struct
{
    // Indexed by block - 1. Only blocks 4 and 8 have a level after their data; the others keep -1,
    // which burnProgress skips. The last block tops out at 20, and burn raises the bar to 26 and
    // then 32 on success.
    int loaded, written, committed;
} progressLevels[MapText::blocks] = {{0, -1, 1},   {2, -1, 3},   {4, -1, 5},   {6, 7, 8},
                                     {12, -1, 13}, {14, -1, 15}, {16, -1, 17}, {18, 19, 20}};

// Maps a 1-based block and a stage to a bar level. For example, block 4 at Written gives 7. The
// return after the switch gives -1 for a stage outside the three cases, so nothing is shown.
int progressLevel(int block, EcuProtocol::BurnStage stage)
{
    // The block must be 1..MapText::blocks, because the table is indexed from zero.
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

// The burn as the window shows it: dialogs for the decisions, the progress bar, the read-back
// in LogText_Verify.
class WindowBurn : public SafeBurn::Delegate
{
public:
    explicit WindowBurn(TransferContext &c) : m_c(c) {}

    // Phases other than Write and Verify change nothing in the window.
    void phaseChanged(SafeBurn::Phase phase) override
    {
        if (phase == SafeBurn::Phase::Write)
            m_c.status(QStringLiteral("<- Programming E.C.U. ->"), false);
        // setText replaces the old read-back with a fresh header before verifyBlock appends the
        // blocks under it. The Read map button stays disabled until burn re-enables it after the
        // run.
        if (phase == SafeBurn::Phase::Verify) {
            m_c.setEnabled(readMapButton, false);
            m_c.setText(verifyText,
                        MapText::header(MapText::title(m_c.firmware()), m_c.clock.now(), true));
        }
    }
    // The false argument leaves Cancel as the default, so Enter does not confirm a running engine.
    bool confirmEngineStopped(const QString &why) override
    {
        m_c.op.beep();
        return m_c.op.confirm(why + QStringLiteral("\r\n\r\nMaps are burned only with the engine "
                                                   "stopped. Is the engine stopped?"),
                              QStringLiteral("Engine stopped"), QStringLiteral("Cancel"), false);
    }
    // The default is Cancel, because the erase leaves every block at 255.
    bool confirmErase() override
    {
        m_c.op.beep();
        return m_c.op.confirm(QStringLiteral("MASS Erase erases the E.C.U.'s whole map memory: all "
                                             "eight blocks become 255 and the engine cannot run "
                                             "on it until a map is burned.\r\n\r\nErase the "
                                             "map memory?"),
                              QStringLiteral("Erase"), QStringLiteral("Cancel"), false,
                              QStringLiteral("MASS Erase"));
    }
    // The reason comes from SafeBurn and is put into the text through %1.
    bool burnWithoutBackup(const QString &reason) override
    {
        m_c.op.beep();
        return m_c.op.confirm(
            QStringLiteral("No whole backup of the map the E.C.U. holds now could be made: "
                           "%1.\r\nWithout it, that map cannot be burned back.\r\n\r\nBurn "
                           "without a whole backup?")
                .arg(reason),
            QStringLiteral("Burn without backup"), QStringLiteral("Cancel"), false);
    }
    // Asked without a beep, and with Cancel as the default.
    bool confirmWithoutReport() override
    {
        return m_c.op.confirm(QStringLiteral("Burn this map without a backup of the map the "
                                             "E.C.U. holds now?"),
                              QStringLiteral("Burn"), QStringLiteral("Cancel"), false,
                              QStringLiteral("Burn to E.C.U."));
    }
    // Burn is the default only when MapDifference::burnIsDefault holds, that is, when the change
    // is small and every old block is known.
    bool confirmDifference(const MapDifference &difference) override
    {
        return m_c.op.confirm(difference.report(), QStringLiteral("Burn"), QStringLiteral("Cancel"),
                              difference.burnIsDefault(), QStringLiteral("Burn to E.C.U."));
    }
    // Stages whose level is -1 leave the bar where it is.
    void burnProgress(int block, EcuProtocol::BurnStage stage) override
    {
        const int level = progressLevel(block, stage);
        if (level >= 0)
            m_c.setProgress(level);
    }
    // Each block's read-back and checksum state is appended under the header that phaseChanged
    // wrote.
    void verifyBlock(int block, const BlockAnswer &answer) override
    {
        m_c.append(verifyText,
                   MapText::blockSection(block, answer.data, answer.checksum, answer.checksumGood));
    }

private:
    // A reference to the caller's context: the delegate lives only for one burn or erase call.
    TransferContext &m_c;
};

// The verify's line for each block, when the read-back was compared.
void logVerify(TransferContext &c, const SafeBurn::Result &result)
{
    // When no read-back was compared, for example after a failure before the verify, no block
    // lines are written.
    if (!result.verifyCompared)
        return;
    for (int n = 1; n <= MapText::blocks; ++n) {
        const QString marker = MapText::startMarker(n);
        // A negative value means the block matched. A value of 37, for example, logs "Byte # = 37"
        // for that block.
        const int difference = result.verify.firstDifference[n - 1];
        if (difference >= 0)
            c.log.append(QStringLiteral("Block Verify ERROR !!!!!! ") + marker +
                         QStringLiteral(" Byte # = ") + QString::number(difference) +
                         TextCodec::lineBreak);
        else
            c.log.append(QStringLiteral("Verify Program Block ") + marker +
                         QStringLiteral(" = O.K. !!!!!!") + TextCodec::lineBreak);
    }
}

// One box that says why the burn failed and what the tuner does now.
void reportFailure(TransferContext &c, const SafeBurn::Result &result)
{
    c.op.beep();
    c.op.message(result.failureMessage(), Operator::Icon::Error, QStringLiteral("Burn to E.C.U."));
}

} // namespace

// The order matters. The line is checked first, then the burn button is disabled for the run and
// re-enabled on every path out.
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
    // An empty map text returns without a message and without clearing the log.
    if (source.isEmpty()) {
        c.setEnabled(burnButton, true);
        return;
    }
    c.log.set(QString());
    c.status(QStringLiteral("<- Reading the E.C.U.'s map for a backup ->"), false);
    WindowBurn window(c);
    // This call blocks until the burn ends, calling back into the window for every question and
    // for progress.
    const SafeBurn::Result result = SafeBurn(c.protocol, c.clock).run(source, window);
    // The ECU's map as read for the backup is kept even when the burn then fails or is refused.
    if (result.ecuMapText)
        c.state.lastReadMap = *result.ecuMapText;
    // This undoes the disable that the Verify phase applied.
    c.setEnabled(readMapButton, true);
    // A backup is labelled partial when any block of it is missing, and the text then says it
    // cannot be burned back.
    if (!result.backupPath.isEmpty())
        c.log.append((result.backupMissing.isEmpty()
                          ? QStringLiteral("Backup of the E.C.U.'s map: ")
                          : QStringLiteral("Partial backup of the E.C.U.'s map (not burnable): ")) +
                     QDir::toNativeSeparators(result.backupPath) + TextCodec::lineBreak);

    switch (result.outcome) {
    case SafeBurn::Result::Outcome::Refused:
        c.op.beep();
        // A refusal from the ECU itself is shown as it came. A refusal of the text is worded by
        // SafeBurn::refusedMessage.
        c.op.message(result.ecuRefused ? result.refusal + QStringLiteral("\r\nNothing was sent to "
                                                                         "the E.C.U.")
                                       : SafeBurn::refusedMessage(result.refusal),
                     Operator::Icon::Error);
        c.status(QStringLiteral("<- MAP not burned: ") + result.refusal + QStringLiteral(" ->"),
                 true);
        c.setProgress(0);
        break;
    case SafeBurn::Result::Outcome::Erased:
    case SafeBurn::Result::Outcome::NotBurned:
        c.status(QStringLiteral("<- MAP not burned: the E.C.U. is unchanged ->"), false);
        c.setProgress(0);
        break;
    case SafeBurn::Result::Outcome::Burned:
        // The bar goes to 26 before the verify lines are logged, then to 32 once everything is
        // logged.
        c.setProgress(26);
        logVerify(c, result);
        c.log.append(QStringLiteral("Programming O.K."));
        c.status(QStringLiteral("<- Programming O.K. ->"), false);
        c.setProgress(32);
        break;
    case SafeBurn::Result::Outcome::Failed:
    // A verify failure still logs every block's line, so the differing byte shows before the FAIL
    // line.
    case SafeBurn::Result::Outcome::VerifyFailed:
        logVerify(c, result);
        c.log.append(QStringLiteral("Programming FAIL !!!!"));
        c.status(QStringLiteral("Programming FAIL !!!!"), true);
        c.setProgress(0);
        reportFailure(c, result);
        break;
    }
    // The burn button comes back only while the line is not holding writes.
    c.setEnabled(burnButton, !c.line().writesHeld());
}

// Unlike burn, this clears the log before the line check and leaves the burn button alone.
void massErase(TransferContext &c)
{
    c.log.set(QString());
    c.protocol.clearFailure();
    if (!c.line().isOpen()) {
        c.noConnection();
        return;
    }
    WindowBurn window(c);
    // The same delegate answers confirmErase and the engine question for the erase.
    const SafeBurn::Result result = SafeBurn(c.protocol, c.clock).erase(window);
    if (result.ecuMapText)
        c.state.lastReadMap = *result.ecuMapText;
    switch (result.outcome) {
    case SafeBurn::Result::Outcome::Erased:
        c.status(QStringLiteral("<- MAP memory erased: burn a map before starting the engine ->"),
                 false);
        break;
    case SafeBurn::Result::Outcome::Refused:
        c.op.beep();
        c.op.message(result.refusal + QStringLiteral("\r\nNothing was sent to the E.C.U."),
                     Operator::Icon::Error);
        c.status(QStringLiteral("<- Not erased: ") + result.refusal + QStringLiteral(" ->"), true);
        break;
    case SafeBurn::Result::Outcome::Failed:
        c.op.beep();
        // ecuChanged decides between telling the operator that the map may be gone and telling
        // them nothing was erased.
        c.op.message(QStringLiteral("MASS Erase FAIL: %1.\r\n%2")
                         .arg(result.failure.describe(),
                              result.ecuChanged
                                  ? QStringLiteral("The E.C.U.'s map may have been erased: burn a "
                                                   "map before starting the engine.")
                                  : QStringLiteral("Nothing was erased.")),
                     Operator::Icon::Error);
        c.status(QStringLiteral("<- MASS Erase FAIL ->"), true);
        break;
    // Any other outcome ends with the "unchanged" status and no box.
    default:
        c.status(QStringLiteral("<- Not erased: the E.C.U. is unchanged ->"), false);
        break;
    }
}

} // namespace MapBurner
