/*
 * Shared support for the command-line subcommands. It turns interrupt signals into one flag,
 * provides a single stdout stream, and parses options, including the common --device and --baud.
 * It also loads map files, connects a link for map transfers and reads the ECU's whole map with
 * progress. Each helper that fails says why on the error stream itself and reports an exit code
 * through its return value or an int reference, so the caller just returns it.
 */
#include "CliSupport.h"

#include "CliLink.h"
#include "Commands.h"
#include "common/TextCodec.h"
#include "ConsoleOperator.h"
#include "maps/MapDocument.h"
#include "Progress.h"

#include <signal.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace Cli {

// Only onSignal sets it, and nothing here clears it. A volatile sig_atomic_t can be written safely
// from a signal handler and read in the wait loops.
volatile std::sig_atomic_t interrupted = 0;

namespace {

void onSignal(int)
{
    // The handler only raises the flag; the loops and the transfer state act on it.
    interrupted = 1;
}

} // namespace

void catchInterrupts()
{
    // With SA_RESTART: a message on its way to a slow pipe or terminal is written whole, not
    // cut off by the signal. (A question waits in poll(), which a signal ends all the same.)
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // All four termination signals only ask for a cancel instead of ending the process.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signal, &action, nullptr);
    // A message into a pipe whose reader has gone (`| tee` ended by the same Ctrl+C) fails
    // instead of ending the program in the middle of a block.
    signal(SIGPIPE, SIG_IGN);
}

void readInterrupts(TransferState &state)
{
    // The transfer state calls this hook to learn of an interruption from outside.
    state.outsideInterruption = [] { return interrupted != 0; };
}

InterruptWatch::InterruptWatch(TransferState &state)
{
    catchInterrupts();
    // The transfer reads the flag itself wherever it looks for a cancel, and at the point
    // where a burn becomes started; this only says once that a burn holds it.
    readInterrupts(state);
    // Checked every 10 ms, the message appears at most once, and only while a signal has come
    // during a burn's write. The state must outlive the watch, since the closure holds it by
    // reference.
    QObject::connect(&m_timer, &QTimer::timeout, [this, &state] {
        if (!interrupted || !state.burnWriting || m_said)
            return;
        ConsoleOperator::say(QStringLiteral("quorvanta-cli: the burn must finish first: the "
                                            "E.C.U. is being written. It ends by itself."));
        m_said = true;
    });
    m_timer.start(10);
}

QTextStream &out()
{
    // One stream on stdout for the whole program, built on first use, so every command's output
    // shares one buffer.
    static QTextStream stream(stdout);
    return stream;
}

std::optional<int> parse(QCommandLineParser &parser, const QString &command, const QString &summary,
                         const QStringList &arguments, int positionals)
{
    parser.setApplicationDescription(summary);
    parser.addHelpOption();
    // The parser takes the first element as the program's name, so the command words are put
    // before the arguments that follow the command.
    if (!parser.parse(QStringList{QStringLiteral("quorvanta-cli ") + command} + arguments)) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli %1: %2 (quorvanta-cli %1 --help).")
                                 .arg(command, parser.errorText()));
        // Unknown options and missing values give BadInput with the parser's own text.
        return BadInput;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // The usage line names the command as it is typed, not the program's full path.
        QString help = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        // If the help starts "Usage: /opt/bin/cli [options]", the program path is replaced so it
        // reads "Usage: quorvanta-cli burn [options]".
        if (help.startsWith(usage + QCoreApplication::arguments().constFirst()))
            help.replace(usage.size(), QCoreApplication::arguments().constFirst().size(),
                         QStringLiteral("quorvanta-cli ") + command);
        out() << help << Qt::flush;
        return Done;
    }
    // A negative positionals skips the count check. One positional gives "1 file name", and any
    // other count takes the plural.
    if (positionals >= 0 && parser.positionalArguments().size() != positionals) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli %1 takes %2 file name%3 (quorvanta-cli "
                                            "%1 --help).")
                                 .arg(command)
                                 .arg(positionals)
                                 .arg(positionals == 1 ? QString() : QStringLiteral("s")));
        return BadInput;
    }
    // No value means parsing succeeded and the caller goes on.
    return std::nullopt;
}

std::optional<int> parseDeviceCommand(QCommandLineParser &parser, const QString &command,
                                      const QString &summary, const QStringList &arguments,
                                      int positionals, QString &device, int &baud)
{
    // The options are built once and added to each new parser on every call.
    static const QCommandLineOption deviceOption({QStringLiteral("d"), QStringLiteral("device")},
                                                 QStringLiteral("The serial device of the E.C.U."),
                                                 QStringLiteral("PATH"));
    static const QCommandLineOption baudOption(QStringLiteral("baud"),
                                               QStringLiteral("The line's speed (default 19200)."),
                                               QStringLiteral("N"), QStringLiteral("19200"));
    parser.addOption(deviceOption);
    parser.addOption(baudOption);
    if (const auto exit = parse(parser, command, summary, arguments, positionals))
        return exit;
    device = parser.value(deviceOption);
    // No device given is BadInput, even though the option itself is optional to the parser.
    if (device.isEmpty()) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli %1 needs --device PATH.").arg(command));
        return BadInput;
    }
    bool ok = false;
    // Text such as "19200x", "0" or a negative number fails here.
    baud = parser.value(baudOption).toInt(&ok);
    if (!ok || baud <= 0) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli %1: --baud takes a whole number of bits "
                                            "a second, such as 19200 (not \"%2\").")
                                 .arg(command, parser.value(baudOption)));
        return BadInput;
    }
    return std::nullopt;
}

std::optional<MapText::Blocks> mapFile(const QString &path, int &exit)
{
    const std::optional<MapDocument> document = mapDocument(path, exit);
    // exit is set only when reading or parsing fails.
    return document ? std::optional(document->blocksOf()) : std::nullopt;
}

std::optional<MapDocument> mapDocument(const QString &path, int &exit)
{
    QString text, error;
    if (!TextCodec::readFile(path, text, &error)) {
        ConsoleOperator::say(
            QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), error));
        exit = BadInput;
        return std::nullopt;
    }
    // A parse failure sets exit and returns the empty optional.
    std::optional<MapDocument> document = MapDocument::parse(text, &error);
    if (!document) {
        ConsoleOperator::say(
            QStringLiteral("%1 is not a map: %2.").arg(QDir::toNativeSeparators(path), error));
        exit = BadInput;
    }
    return document;
}

bool connectForMaps(CliLink &link, int &exit, const QString &outcome)
{
    if (!link.connect()) {
        // A speed the device refuses and a user's cancel count as bad input; anything else means
        // no ECU answered.
        exit = link.badSettings() || interrupted ? BadInput : NoEcu;
        return false;
    }
    // The standing comes from the screens seen, the rpm and the ECU type; a non-empty reason
    // refuses the transfer, and the link is finished before returning.
    const QString why = MapTransferRules::refusal(link.standing());
    if (!why.isEmpty()) {
        ConsoleOperator::say(QStringLiteral("%1 on %2: %3 The E.C.U.'s map was not touched.")
                                 .arg(outcome, link.device(), why));
        link.finish();
        exit = BadInput;
        return false;
    }
    // Entering transfer mode records the standing for the burn gate.
    link.enterTransfer();
    return true;
}

std::optional<EcuProtocol::MapRead> readEcuMap(CliLink &link, int &exit)
{
    Progress progress(QStringLiteral("Reading"), MapText::blocks);
    // An earlier failure is cleared so the checks below judge only this read.
    link.protocol().clearFailure();
    const EcuProtocol::MapRead read =
        link.protocol().readMap({}, [&progress](int n, const BlockAnswer &) { progress.set(n); });
    progress.done();
    // NoEcu is the code for the failures after a cancel; a cancel itself changes it to BadInput.
    exit = NoEcu;
    if (link.protocol().failure().kind == TransferFailure::Kind::Cancelled) {
        ConsoleOperator::say(QStringLiteral("Cancelled on %1: the E.C.U.'s map was not read whole.")
                                 .arg(link.device()));
        exit = BadInput;
        return std::nullopt;
    }
    // A read that stopped short with no recorded failure is reported as a closed connection.
    if (link.protocol().failed() || !read.complete()) {
        ConsoleOperator::say(
            QStringLiteral("The E.C.U.'s map could not be read on %1: %2.")
                .arg(link.device(), link.protocol().failure()
                                        ? link.protocol().failure().describe()
                                        : QStringLiteral("the connection closed")));
        return std::nullopt;
    }
    if (!read.allGood) {
        ConsoleOperator::say(QStringLiteral("A block of the E.C.U.'s map on %1 came with a bad "
                                            "checksum: read it again.")
                                 .arg(link.device()));
        return std::nullopt;
    }
    // Returned only when the map is complete and every block passed its checksum.
    return read;
}

} // namespace Cli
