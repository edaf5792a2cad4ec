/*
 * Runs the burn subcommand. It reads the map file and checks it, connects and enters transfer
 * mode, then runs SafeBurn with ConsoleBurn as its delegate. ConsoleBurn answers SafeBurn's
 * questions at the terminal or through --yes, shows one progress bar per phase, and keeps any
 * question it could not ask. burnWords then turns the result, together with that question, into
 * output lines, error lines and an exit code, and burnOnLink joins the run and the wording on a
 * link the caller already holds.
 */
#include "BurnCommand.h"

#include "CliLink.h"
#include "CliSupport.h"
#include "Commands.h"
#include "common/Clock.h"
#include "common/TextCodec.h"
#include "ConsoleOperator.h"
#include "Progress.h"

#include <QCommandLineParser>
#include <QDir>

#include <optional>

namespace Cli {

namespace {

// The burn at a terminal: the go-ahead asked there, with the difference report beside the
// question (or given by --yes, the report then printed as a result), progress on the error
// stream.
class ConsoleBurn : public SafeBurn::Delegate
{
public:
    ConsoleBurn(Operator &op, TransferState &state, bool yes, bool canAsk,
                const std::function<void(const QString &)> &print)
        : m_op(op), m_state(state), m_yes(yes), m_canAsk(canAsk), m_print(print)
    {
    }
    // Set by ask() whenever there is no terminal and no --yes; it keeps the last such question.
    // burnWords reads it after the run to choose its message.
    QString unasked; // the question nobody could be asked

    void phaseChanged(SafeBurn::Phase phase) override
    {
        // The burning bar counts three steps per block, matching the value burnProgress sets; each
        // Write phase replaces any bar already there.
        if (phase == SafeBurn::Phase::Write)
            m_progress.emplace(QStringLiteral("Burning"), 3 * MapText::blocks);
        if (phase == SafeBurn::Phase::Verify) {
            // The burning bar is ended before the verifying bar, which counts whole blocks, is
            // built.
            m_progress.reset();
            m_progress.emplace(QStringLiteral("Verifying"), MapText::blocks);
        }
    }
    // Passing given as false means --yes never answers this question, and the default button is
    // cancel.
    bool burnWithoutBackup(const QString &reason) override
    {
        // --yes is no answer to this one: only a person at the terminal may burn without a
        // whole copy of what the ECU holds.
        return ask(QStringLiteral("No whole backup of the map the E.C.U. holds now could be "
                                  "made: %1. Without it, that map cannot be burned back. Burn "
                                  "without a whole backup?")
                       .arg(reason),
                   false, false);
    }
    bool confirmDifference(const MapDifference &difference) override
    {
        // The report's CRLF line ends become LF for the console.
        const QString report =
            QString(difference.report()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // With --yes nobody sees a question, so the report is printed as a result, and ask() then
        // returns true at once.
        if (m_yes)
            m_print(report);
        // The default button follows what the difference itself suggests.
        return ask(report + QStringLiteral("\nBurn this map?"), difference.burnIsDefault(), m_yes);
    }
    bool confirmWithoutReport() override
    {
        // Unlike the missing backup, this question is answered by --yes.
        return ask(QStringLiteral("No backup is read (--no-backup), so nothing shows what the "
                                  "burn changes. Burn this map?"),
                   false, m_yes);
    }
    void burnProgress(int block, EcuProtocol::BurnStage stage) override
    {
        // Nothing is set before the Write phase has built a bar. For example, block 2 at a stage
        // whose int value is 1 sets 3×1+1+1 = 5.
        if (m_progress)
            m_progress->set(3 * (block - 1) + int(stage) + 1);
    }
    void verifyBlock(int block, const BlockAnswer &) override
    {
        // The verify bar's value is the block number itself.
        if (m_progress)
            m_progress->set(block);
    }

private:
    // `given`: --yes stands for the person.
    bool ask(const QString &text, bool acceptIsDefault, bool given)
    {
        // --yes answers for the person without asking.
        if (given)
            return true;
        // With no terminal, the question is kept for the error report and the burn is refused.
        if (!m_canAsk) {
            unasked = text;
            return false;
        }
        // The person answers "burn" or "cancel"; acceptIsDefault makes "burn" the default button.
        const bool yes =
            m_op.confirm(text, QStringLiteral("burn"), QStringLiteral("cancel"), acceptIsDefault);
        // A signal that cut the question short cancels the burn.
        return !m_state.cancelPending() && yes;
    }

    Operator &m_op;
    TransferState &m_state;
    bool m_yes;
    bool m_canAsk;
    std::function<void(const QString &)> m_print;
    std::optional<Progress> m_progress;
};

// Splits text into lines after turning CRLF into LF; a trailing newline leaves an empty last
// element.
QStringList lines(const QString &text)
{
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
}

} // namespace

// Maps each outcome to its words and exit code: Burned or Erased give Done; Refused, a cancel or
// an unconfirmed burn give BadInput; a declined backup gives NoEcu; Failed gives StoppedInBlock or
// NoEcu; VerifyFailed keeps its own code.
BurnWords burnWords(const SafeBurn::Result &result, const QString &device, const QString &path,
                    const QString &unasked)
{
    using Outcome = SafeBurn::Result::Outcome;
    BurnWords words;
    words.result = result;
    // The backup line comes first whenever a backup file was written, whatever the outcome. It is
    // called partial and not burnable when some of the map is missing from it.
    if (!result.backupPath.isEmpty())
        words.out << (result.backupMissing.isEmpty()
                          ? QStringLiteral("Backup of the E.C.U.'s map: ")
                          : QStringLiteral("Partial backup of the E.C.U.'s map (not burnable): ")) +
                         QDir::toNativeSeparators(result.backupPath);
    const QString unchanged = QStringLiteral("the E.C.U.'s map is unchanged.");
    switch (result.outcome) {
    case Outcome::Burned:
    case Outcome::Erased:
        words.out << QStringLiteral("Programming O.K.");
        words.exit = Done;
        break;
    case Outcome::Refused:
        // When the ECU itself refused, its own reason is given alone; otherwise the message names
        // the file and the gate's reason.
        words.err << (result.ecuRefused
                          ? QStringLiteral("Not burned on %1: %2 Nothing was written to the "
                                           "E.C.U.")
                                .arg(device, result.refusal)
                          : QStringLiteral("Not burned on %1: %2 cannot be burned: %3. Nothing "
                                           "was written to the E.C.U.")
                                .arg(device, QDir::toNativeSeparators(path), result.refusal));
        words.exit = BadInput;
        break;
    case Outcome::NotBurned:
        // The cases are checked in order: a cancel first, then a declined backup, then a burn that
        // was not confirmed.
        if (result.cancelled) {
            words.err
                << QStringLiteral("Cancelled on %1: nothing was erased; %2").arg(device, unchanged);
            words.exit = BadInput;
        } else if (result.backupDeclined) {
            // No whole map from the ECU for its backup is the ECU's failure.
            words.err << QStringLiteral("Not burned on %1: no whole backup of the E.C.U.'s map "
                                        "could be made; %2")
                             .arg(device, unchanged)
                      << QStringLiteral("Why: %1.").arg(result.backupProblem);
            // Here a non-empty unasked can only be the backup question, which --yes never answers.
            if (!unasked.isEmpty())
                words.err << QStringLiteral("Only a person at a terminal may say to burn without "
                                            "a whole backup (--yes does not).");
            words.exit = NoEcu;
        } else {
            // When no terminal could be asked, the question itself follows line by line, so the
            // user sees what would have been asked, such as the difference report.
            words.err << (unasked.isEmpty()
                              ? QStringLiteral("Not burned on %1: the burn was not confirmed; %2")
                                    .arg(device, unchanged)
                              : QStringLiteral("Not burned on %1: there is no terminal to ask for "
                                               "the go-ahead (give --yes to burn without asking); "
                                               "%2")
                                    .arg(device, unchanged));
            if (!unasked.isEmpty())
                words.err << lines(unasked);
            words.exit = BadInput;
        }
        break;
    case Outcome::Failed:
        words.err << lines(result.failureMessage(device));
        // A failure inside a block gets its own exit code, apart from an ECU that simply did not
        // answer.
        words.exit = result.failure.insideBlock ? StoppedInBlock : NoEcu;
        break;
    case Outcome::VerifyFailed:
        words.err << lines(result.failureMessage(device));
        words.exit = VerifyFailed;
        break;
    }
    return words;
}

BurnWords burnOnLink(CliLink &link, const BurnRequest &request, Operator &op, bool canAsk,
                     Clock &clock, const std::function<void(const QString &)> &print)
{
    // The delegate lives through the whole run, so the question it could not ask can be read
    // afterwards.
    ConsoleBurn console(op, link.state(), request.yes, canAsk, print);
    const SafeBurn::Result result =
        SafeBurn(link.protocol(), clock).run(request.text, console, request.backup);
    return burnWords(result, link.device(), request.path, console.unasked);
}

// Checks everything it can before opening the device. It parses the arguments, reads the file and
// runs the gate; only then does it connect, burn, finish the link and print the outcome.
int burn(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("Burn after the difference report without "
                                                "asking (never an answer to burning without a "
                                                "whole backup)."));
    const QCommandLineOption noBackup(QStringLiteral("no-backup"),
                                      QStringLiteral("Do not read the E.C.U.'s map into "
                                                     "backups/ first (and no difference "
                                                     "report); the go-ahead is still "
                                                     "needed."));
    parser.addOptions({yes, noBackup});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The map file to burn."));
    QString device;
    int baud = 0;
    // Exactly one positional argument is required; a value from parseDeviceCommand means help was
    // shown or the arguments were bad, and that code is returned.
    if (const auto exit =
            parseDeviceCommand(parser, QStringLiteral("burn"),
                               QStringLiteral("The maps window's safe burn, through the same "
                                              "gate: a file with a block that does not parse "
                                              "or was read bad is refused; the E.C.U.'s map "
                                              "kept in backups/, the difference report, the "
                                              "go-ahead (a person or --yes), then erase, write "
                                              "and verify. Ctrl+C cancels before the erase and "
                                              "waits for the end after it. The engine must be "
                                              "stopped."),
                               arguments, 1, device, baud))
        return *exit;
    // The path is the single positional argument. The text stays empty until it is read below, and
    // a backup is taken unless --no-backup is given.
    BurnRequest request{parser.positionalArguments().first(), QString(), parser.isSet(yes),
                        !parser.isSet(noBackup)};
    const QString shown = QDir::toNativeSeparators(request.path);
    QString error;
    // An unreadable file is refused as BadInput before any device is opened.
    if (!TextCodec::readFile(request.path, request.text, &error)) {
        ConsoleOperator::say(QStringLiteral("Not burned on %1: %2 cannot be read: %3. Nothing was "
                                            "sent.")
                                 .arg(device, shown, error));
        return BadInput;
    }
    // The gate decides again on the line; refused here, nothing is sent at all.
    if (!SafeBurn::burnable(request.text, &error)) {
        ConsoleOperator::say(QStringLiteral("Not burned on %1: %2 cannot be burned: %3. Nothing "
                                            "was sent.")
                                 .arg(device, shown, error));
        return BadInput;
    }
    // The device is opened only once the file has passed the gate.
    CliLink link(device, baud);
    // From here to the end of the burn, interrupt signals set the cancel flag instead of ending
    // the program, and the transfer state reads that flag.
    InterruptWatch watch(link.state());
    int exit = Done;
    // On failure connectForMaps has already said why, finished the link and set exit.
    if (!connectForMaps(link, exit, QStringLiteral("Not burned")))
        return exit;
    SystemClock clock;
    ConsoleOperator op;
    const BurnWords words =
        burnOnLink(link, request, op, ConsoleOperator::canAsk(), clock, [](const QString &report) {
            out() << report << '\n' << Qt::flush;
        });
    link.finish(); // nothing at all when the ECU waits inside a block
    // Standard output is written and flushed before the error lines, so the backup line and result
    // come first.
    for (const QString &line : words.out)
        out() << line << '\n';
    out() << Qt::flush;
    for (const QString &line : words.err)
        ConsoleOperator::say(line);
    return words.exit;
}

} // namespace Cli
