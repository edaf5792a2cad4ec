#include "CliLink.h"
#include "CliSupport.h"
#include "Commands.h"
#include "common/Clock.h"
#include "common/TextCodec.h"
#include "ConsoleOperator.h"
#include "Progress.h"
#include "transfer/MapDifference.h"
#include "transfer/SafeBurn.h"

#include <QCommandLineParser>
#include <QDir>

#include <optional>

namespace Cli {

int readMap(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The map file to write."),
                                    QStringLiteral("FILE"));
    parser.addOption(output);
    QString device;
    int baud = 0;
    if (const auto exit =
            parseDeviceCommand(parser, QStringLiteral("read-map"),
                               QStringLiteral("Reads the E.C.U.'s identity and its eight map "
                                              "blocks into a map file, as the maps window's "
                                              "read and save write it. The engine must be "
                                              "stopped."),
                               arguments, 0, device, baud))
        return *exit;
    if (parser.value(output).isEmpty()) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli read-map needs -o FILE."));
        return BadInput;
    }
    CliLink link(device, baud);
    InterruptWatch watch(link.state());
    int exit = Done;
    if (!connectForMaps(link, exit))
        return exit;
    const std::optional<EcuProtocol::MapRead> read = readEcuMap(link, exit);
    link.finish();
    if (!read)
        return exit;
    const QString path = parser.value(output);
    QString error;
    SystemClock clock;
    if (!TextCodec::writeFile(
            path, SafeBurn::mapFileText(clock.now(), link.state().identity, read->image), &error)) {
        ConsoleOperator::say(QStringLiteral("The map could not be written to %1: %2.")
                                 .arg(QDir::toNativeSeparators(path), error));
        return BadInput;
    }
    out() << "Read the map of " << link.state().identity.ecuId.trimmed() << " into "
          << QDir::toNativeSeparators(path) << '\n'
          << Qt::flush;
    return Done;
}

int verify(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The map file."));
    QString device;
    int baud = 0;
    if (const auto exit =
            parseDeviceCommand(parser, QStringLiteral("verify"),
                               QStringLiteral("Reads the E.C.U.'s map and compares it with a map "
                                              "file, block by block."),
                               arguments, 1, device, baud))
        return *exit;
    int exit = Done;
    const std::optional<MapText::Blocks> file = mapFile(parser.positionalArguments().first(), exit);
    if (!file)
        return exit;
    CliLink link(device, baud);
    InterruptWatch watch(link.state());
    if (!connectForMaps(link, exit))
        return exit;
    const std::optional<EcuProtocol::MapRead> read = readEcuMap(link, exit);
    link.finish();
    if (!read)
        return exit;
    MapText::Blocks ecu;
    for (int n = 0; n < MapText::blocks; ++n)
        ecu[n] = read->image.mid(n * MapText::blockSize, MapText::blockSize);
    const MapDifference difference = MapDifference::between(*file, ecu);
    for (int n = 1; n <= MapText::blocks; ++n) {
        const MapDifference::Block &block = difference.blocks[n - 1];
        out() << "Block " << n << ": ";
        if (block.changed == 0) {
            out() << "equal\n";
            continue;
        }
        out() << block.changed << " cells differ";
        for (const MapDifference::Cell &c : block.firstCells)
            out() << "; row " << c.row << " column " << c.column << ": file " << c.oldValue
                  << ", E.C.U. " << c.newValue;
        out() << (block.changed > block.firstCells.size() ? "; ...\n" : "\n");
    }
    out() << Qt::flush;
    return difference.none() ? Done : Differences;
}

namespace {

// The burn at a terminal: the go-ahead asked there, with the difference report beside the
// question (or given by --yes, the report then printed as a result), progress on the error
// stream.
class ConsoleBurn : public SafeBurn::Delegate
{
public:
    ConsoleBurn(Operator &op, TransferState &state, bool yes) : m_op(op), m_state(state), m_yes(yes)
    {
    }
    bool refused = false; // nobody could be asked

    void phaseChanged(SafeBurn::Phase phase) override
    {
        if (phase == SafeBurn::Phase::Write)
            m_progress.emplace(QStringLiteral("Burning"), 3 * MapText::blocks);
        if (phase == SafeBurn::Phase::Verify) {
            m_progress.reset();
            m_progress.emplace(QStringLiteral("Verifying"), MapText::blocks);
        }
    }
    bool burnWithoutBackup(const QString &reason) override
    {
        // --yes is no answer to this one: only a person at the terminal may burn without a
        // whole copy of what the ECU holds.
        return ask(QStringLiteral("No whole backup of the map the E.C.U. holds now could be "
                                  "made: %1. Without it, that map cannot be burned back. Burn "
                                  "without a whole backup?")
                       .arg(reason),
                   false, false, false);
    }
    bool confirmDifference(const MapDifference &difference) override
    {
        const QString report =
            QString(difference.report()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (m_yes)
            out() << report << '\n' << Qt::flush;
        return ask(m_yes ? QString() : report + QStringLiteral("\nBurn this map?"),
                   !difference.large(), m_yes);
    }
    bool confirmWithoutReport() override
    {
        return ask(QStringLiteral("No backup is read (--no-backup), so nothing shows what the "
                                  "burn changes. Burn this map?"),
                   false, m_yes);
    }
    void burnProgress(int block, EcuProtocol::BurnStage stage) override
    {
        if (m_progress)
            m_progress->set(3 * (block - 1) + int(stage) + 1);
    }
    void verifyBlock(int block, const BlockAnswer &) override
    {
        if (m_progress)
            m_progress->set(block);
    }

private:
    // `yesAnswers`: --yes may stand for the person.
    bool ask(const QString &text, bool acceptIsDefault, bool given, bool yesAnswers = true)
    {
        if (given)
            return true;
        if (!ConsoleOperator::canAsk()) {
            ConsoleOperator::say(text +
                                 (yesAnswers ? QStringLiteral(" No terminal to ask: give --yes to "
                                                              "burn without asking.")
                                             : QStringLiteral(" No terminal to ask, and --yes "
                                                              "does not answer this one.")) +
                                 QStringLiteral(" Nothing was written."));
            refused = true;
            return false;
        }
        const bool yes =
            m_op.confirm(text, QStringLiteral("burn"), QStringLiteral("cancel"), acceptIsDefault);
        // A signal that cut the question short cancels the burn.
        return !(interrupted && m_state.requestCancel()) && yes;
    }

    Operator &m_op;
    TransferState &m_state;
    bool m_yes;
    std::optional<Progress> m_progress;
};

} // namespace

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
    const QString path = parser.positionalArguments().first();
    QString text, error;
    if (!TextCodec::readFile(path, text, &error)) {
        ConsoleOperator::say(
            QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), error));
        return BadInput;
    }
    // The gate decides again on the line; refused here, nothing is sent at all.
    if (!SafeBurn::burnable(text, &error)) {
        ConsoleOperator::say(QStringLiteral("%1 cannot be burned: %2. Nothing was sent.")
                                 .arg(QDir::toNativeSeparators(path), error));
        return BadInput;
    }
    CliLink link(device, baud);
    InterruptWatch watch(link.state());
    int exit = Done;
    if (!connectForMaps(link, exit))
        return exit;
    SystemClock clock;
    ConsoleOperator op;
    ConsoleBurn console(op, link.state(), parser.isSet(yes));
    const SafeBurn::Result result =
        SafeBurn(link.protocol(), clock).run(text, console, !parser.isSet(noBackup));
    link.finish(); // nothing at all when the ECU waits inside a block
    if (!result.backupPath.isEmpty())
        out() << "Backup of the E.C.U.'s map: " << QDir::toNativeSeparators(result.backupPath)
              << '\n';
    out() << Qt::flush;
    switch (result.outcome) {
    case SafeBurn::Result::Outcome::Burned:
        out() << "Programming O.K.\n" << Qt::flush;
        return Done;
    case SafeBurn::Result::Outcome::Refused:
        ConsoleOperator::say(QStringLiteral("%1 cannot be burned: %2. Nothing was sent.")
                                 .arg(QDir::toNativeSeparators(path), result.refusal));
        return BadInput;
    case SafeBurn::Result::Outcome::NotBurned:
        if (result.cancelled)
            ConsoleOperator::say(QStringLiteral("Cancelled: nothing was erased; the E.C.U.'s map "
                                                "is unchanged."));
        else if (!console.refused)
            ConsoleOperator::say(QStringLiteral("Not burned: the E.C.U.'s map is unchanged."));
        // No whole map from the ECU for its backup is the ECU's failure; a declined or
        // cancelled go-ahead, not.
        return result.backupProblem.isEmpty() || result.cancelled ? BadInput : NoEcu;
    case SafeBurn::Result::Outcome::Failed:
        ConsoleOperator::say(result.failureMessage());
        return result.failure.insideBlock ? StoppedInBlock : NoEcu;
    case SafeBurn::Result::Outcome::VerifyFailed:
        ConsoleOperator::say(result.failureMessage());
        return VerifyFailed;
    }
    return NoEcu;
}

} // namespace Cli
