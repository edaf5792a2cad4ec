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
    ConsoleOperator op;
    CliLink link(device, baud, op);
    int exit = Done;
    if (!connectForMaps(link, exit))
        return exit;
    const std::optional<EcuProtocol::MapRead> read = readEcuMap(link);
    link.finish();
    if (!read)
        return NoEcu;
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
    ConsoleOperator op;
    CliLink link(device, baud, op);
    if (!connectForMaps(link, exit))
        return exit;
    const std::optional<EcuProtocol::MapRead> read = readEcuMap(link);
    link.finish();
    if (!read)
        return NoEcu;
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
    return difference.none() ? Done : VerifyFailed;
}

namespace {

// The burn at a terminal: the difference report printed, the go-ahead asked (or given by
// --yes), progress on the error stream.
class ConsoleBurn : public SafeBurn::Delegate
{
public:
    ConsoleBurn(Operator &op, bool yes) : m_op(op), m_yes(yes) {}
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
        // copy of what the ECU holds (or --no-backup, given beforehand).
        return ask(QStringLiteral("No backup of the map the E.C.U. holds now could be made: %1. "
                                  "Without it, that map cannot be burned back. Burn without a "
                                  "backup?")
                       .arg(reason),
                   false, false);
    }
    bool confirmDifference(const MapDifference &difference) override
    {
        out() << QString(difference.report()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
              << '\n'
              << Qt::flush;
        return ask(QStringLiteral("Burn this map?"), !difference.large(), m_yes);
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
    bool ask(const QString &text, bool acceptIsDefault, bool given)
    {
        if (given)
            return true;
        if (!ConsoleOperator::inputIsTerminal()) {
            ConsoleOperator::say(text + QStringLiteral(" No terminal to ask: give --yes to burn "
                                                       "without asking. Nothing was written."));
            refused = true;
            return false;
        }
        return m_op.confirm(text, QStringLiteral("burn"), QStringLiteral("cancel"),
                            acceptIsDefault);
    }

    Operator &m_op;
    bool m_yes;
    std::optional<Progress> m_progress;
};

} // namespace

int burn(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("Burn after the difference report without "
                                                "asking."));
    const QCommandLineOption noBackup(QStringLiteral("no-backup"),
                                      QStringLiteral("Do not read the E.C.U.'s map into "
                                                     "backups/ first (and no difference "
                                                     "report)."));
    parser.addOptions({yes, noBackup});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The map file to burn."));
    QString device;
    int baud = 0;
    if (const auto exit =
            parseDeviceCommand(parser, QStringLiteral("burn"),
                               QStringLiteral("The maps window's safe burn: the file's eight "
                                              "blocks parsed first, the E.C.U.'s map kept in "
                                              "backups/, the difference report, the go-ahead, "
                                              "then erase, write and verify. The engine must be "
                                              "stopped."),
                               arguments, 1, device, baud))
        return *exit;
    int exit = Done;
    const std::optional<MapText::Blocks> blocks =
        mapFile(parser.positionalArguments().first(), exit);
    if (!blocks)
        return exit; // nothing was sent
    ConsoleOperator op;
    CliLink link(device, baud, op);
    if (!connectForMaps(link, exit))
        return exit;
    SystemClock clock;
    ConsoleBurn console(op, parser.isSet(yes));
    const SafeBurn::Result result =
        SafeBurn(link.protocol(), clock).run(*blocks, console, !parser.isSet(noBackup));
    link.finish(); // nothing at all when the ECU waits inside a block
    if (!result.backupPath.isEmpty())
        out() << "Backup of the E.C.U.'s map: " << QDir::toNativeSeparators(result.backupPath)
              << '\n';
    out() << Qt::flush;
    switch (result.outcome) {
    case SafeBurn::Result::Outcome::Burned:
        out() << "Programming O.K.\n" << Qt::flush;
        return Done;
    case SafeBurn::Result::Outcome::NotBurned:
        if (result.failure.kind == TransferFailure::Kind::LineClosed)
            return NoEcu;
        if (!console.refused)
            ConsoleOperator::say(QStringLiteral("Not burned: the E.C.U. is unchanged."));
        // No map from the ECU for its backup is the ECU's failure; a declined go-ahead, not.
        return result.backupProblem.isEmpty() ? BadInput : NoEcu;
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
