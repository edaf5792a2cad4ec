/*
 * Implements the commands that need no map transfer: listing serial devices, streaming decoded
 * screens from the E.C.U., comparing two map files and turning data logs into CSV, plus the
 * program's help text. Each command parses its own arguments through parse() or
 * parseDeviceCommand(), returns at once with the exit code those give, then writes results to
 * out() and messages through ConsoleOperator::say(). Only monitor runs the event loop. It connects
 * the link's signals to lambdas that share its locals, and a 100 ms tick decides when the stream
 * ends and with which exit code.
 */
#include "Commands.h"

#include "CliLink.h"
#include "CliSupport.h"
#include "common/Clock.h"
#include "common/TextCodec.h"
#include "ConsoleOperator.h"
#include "link/PortPreferences.h"
#include "link/SerialDevices.h"
#include "logging/LogFormat.h"
#include "maps/MapDocument.h"
#include "Progress.h"
#include "recording/RecordingFormat.h"
#include "transfer/MapDifference.h"
#include "transfer/SafeBurn.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>

namespace Cli {

QString usage()
{
    // The exit codes listed here follow the Exit enum in Commands.h (Done 0 to StoppedInBlock 5),
    // so the two must change together.
    return QStringLiteral(
        "quorvanta-cli: the Quorvanta terminal's core on the command line.\n\n"
        "  quorvanta-cli ports\n"
        "  quorvanta-cli monitor --device PATH [--baud N] [--format csv|jsonl] [--seconds S]\n"
        "      [--reconnect [--reconnect-timeout S]]\n"
        "  quorvanta-cli read-map --device PATH [--baud N] -o FILE\n"
        "  quorvanta-cli burn --device PATH [--baud N] FILE [--yes] [--no-backup]\n"
        "  quorvanta-cli verify --device PATH [--baud N] FILE\n"
        "  quorvanta-cli diff A.QVM B.QVM\n"
        "  quorvanta-cli log2csv IN.QVL... [-o OUT.csv]\n"
        "  quorvanta-cli suggest MAP.QVM RECORDING.csv... -o OUT.QVM [--block N] [--target AFR |\n"
        "      --target-file FILE] [--delay-ms N] [--min-samples N] [--max-change PCT] "
        "[--min-water C]\n\n"
        "Each command has --help. Results go to standard output, messages and progress to the\n"
        "error stream.\n\n"
        "Exit codes: 0 done; 1 differences found (verify, diff); 2 bad arguments, an input\n"
        "file that cannot be read, parsed or burned (a block read bad), a refused, declined or\n"
        "cancelled burn (Ctrl+C), a device that refuses the speed, the engine running or an\n"
        "E.C.U. type without map transfer; 3 no E.C.U. (no device, no screens, an E.C.U. of a\n"
        "type the terminal does not know), a time-out, a lost line, a backup that could not be\n"
        "made whole and no burn without it; 4 the burn's verify failed (a block read back\n"
        "different, or not read back whole); 5 a burn stopped inside a block (the E.C.U.'s map\n"
        "is incomplete: switch it off and on, then burn again).\n");
}

int ports(const QStringList &arguments)
{
    QCommandLineParser parser;
    // With 0 positionals, parse() refuses any argument after the command name.
    if (const auto exit = parse(parser, QStringLiteral("ports"),
                                QStringLiteral("The serial devices present: path, then what the "
                                               "system says of it (product, maker, serial "
                                               "number)."),
                                arguments, 0))
        return *exit;
    // One tab-separated line per device; with no devices nothing is printed and the command still
    // returns Done.
    for (const SerialDevices::Device &device : SerialDevices::present())
        out() << device.path << '\t' << device.description << '\n';
    out() << Qt::flush;
    return Done;
}

int monitor(const QStringList &arguments)
{
    QCommandLineParser parser;
    // The default "csv" means value(format) is never empty, so the check below only has to tell
    // csv from jsonl.
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("csv (default) or jsonl."),
                                    QStringLiteral("FORMAT"), QStringLiteral("csv"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Stop after S seconds (default: Ctrl+C)."),
                                     QStringLiteral("S"));
    const QCommandLineOption reconnect(
        QStringLiteral("reconnect"),
        QStringLiteral("When the line is lost (the adapter unplugged), wait for the same adapter "
                       "to come back and go on (one line on the error stream per loss and per "
                       "return)."));
    // This option always has a value because of its default, so the range check below runs even
    // without --reconnect; a bad --reconnect-timeout is refused either way.
    const QCommandLineOption reconnectTimeout(
        QStringLiteral("reconnect-timeout"),
        QStringLiteral("With --reconnect: wait at most S seconds (default 60)."),
        QStringLiteral("S"), QString::number(PortPreferences::Reconnect::defaultSeconds));
    parser.addOptions({format, seconds, reconnect, reconnectTimeout});
    QString device;
    int baud = 0;
    if (const auto exit =
            parseDeviceCommand(parser, QStringLiteral("monitor"),
                               QStringLiteral("Starts the E.C.U.'s screen stream and prints one "
                                              "line per screen: the time in ms since the start, "
                                              "the decoded values with the logger's CSV "
                                              "columns, and the running cell."),
                               arguments, 0, device, baud))
        return *exit;
    // The match is exact and case-sensitive: "JSONL" or "json" are refused as BadInput.
    const bool json = parser.value(format) == u"jsonl";
    if (!json && parser.value(format) != u"csv") {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli monitor: --format is csv or jsonl."));
        return BadInput;
    }
    bool secondsOk = true;
    const double limit = parser.isSet(seconds) ? parser.value(seconds).toDouble(&secondsOk) : 0;
    if (!secondsOk || !qIsFinite(limit) || limit < 0 || (parser.isSet(seconds) && limit == 0)) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli monitor: --seconds takes a number of "
                                            "seconds above 0 (not \"%1\").")
                                 .arg(parser.value(seconds)));
        return BadInput;
    }

    bool timeoutOk = false;
    const int waitSeconds = parser.value(reconnectTimeout).toInt(&timeoutOk);
    // Only whole seconds count: "1.5" fails toInt() and is refused, as are 0 and anything above
    // Reconnect::maxSeconds.
    if (!timeoutOk || waitSeconds < 1 || waitSeconds > PortPreferences::Reconnect::maxSeconds) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli monitor: --reconnect-timeout takes a "
                                            "whole number of seconds from 1 to %1 (not \"%2\").")
                                 .arg(PortPreferences::Reconnect::maxSeconds)
                                 .arg(parser.value(reconnectTimeout)));
        return BadInput;
    }

    CliLink link(device, baud);
    // Without --reconnect the link is given no wait, so a lost line ends the stream at the next
    // tick with NoEcu.
    if (parser.isSet(reconnect))
        link.reconnectFor(waitSeconds);
    QString gaveUp; // why the link ended without its adapter
    // These lambdas capture the function's locals by reference. That is sound only because each
    // connection is tied to `link`, which lives in this scope until exec() has returned.
    QObject::connect(&link, &CliLink::waiting, &link, [&] {
        ConsoleOperator::say(QStringLiteral("The connection to the E.C.U. on %1 was lost; "
                                            "waiting up to %2 s for the adapter to come back.")
                                 .arg(device)
                                 .arg(waitSeconds));
    });
    QObject::connect(&link, &CliLink::back, &link, [&](const QString &path, int count) {
        ConsoleOperator::say(QStringLiteral("The E.C.U. is back on %1 (%2 since the start).")
                                 .arg(path, count == 1
                                                ? QStringLiteral("1 reconnect")
                                                : QStringLiteral("%1 reconnects").arg(count)));
    });
    // The reason is only stored here; the tick reads it when link.lost() becomes true, which gives
    // the longer message.
    QObject::connect(&link, &CliLink::gaveUp, &link, [&](const QString &why) { gaveUp = why; });
    QElapsedTimer clock;
    // The time stamp counts from clock.start() below, which runs before connect(), so the first
    // screen's time includes the time spent connecting.
    QObject::connect(&link, &CliLink::screenDecoded, &link, [&] {
        const qint64 ms = clock.elapsed();
        if (json)
            out() << RecordingFormat::jsonLine(ms, link.values()) << '\n';
        else
            out() << RecordingFormat::row(ms, link.values()) << '\n';
    });
    // Installed before connect() so that a Ctrl+C while connecting sets `interrupted`, and a
    // failed connect() is then reported as BadInput rather than NoEcu.
    catchInterrupts();
    clock.start();
    // Only CSV has a header row; each JSON line stands alone.
    if (!json)
        out() << RecordingFormat::headerRow() << '\n';
    if (!link.connect()) {
        out() << Qt::flush;
        // A device that refuses the settings or an interrupted connect is BadInput (2); any other
        // failure to connect is NoEcu (3), as the usage text gives.
        return link.badSettings() || interrupted ? BadInput : NoEcu;
    }
    int exit = Done;
    // After the "q", screens already on their way are still printed until the line has been
    // quiet for a tick (at most a second).
    QElapsedTimer stopping;
    // The checks in this tick are ordered. The stopping phase comes first, then a lost line, then
    // a reconnect wait, then a stalled stream, then the normal case of going on. Every branch that
    // does not return falls through to finish() and exit(), with `exit` still Done after an
    // ordinary stop.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        out() << Qt::flush;
        if (stopping.isValid()) {
            // Example: the limit is reached at 5000 ms and endStream() starts `stopping`. Later
            // ticks return while the last screen came less than 100 ms ago, less than 1000 ms have
            // passed and the line is not lost. The first quiet tick then ends the program with
            // Done.
            if (link.msSinceLastScreen() < 100 && stopping.elapsed() < 1000 && !link.lost())
                return;
        } else if (link.lost()) {
            ConsoleOperator::say(
                gaveUp.isEmpty()
                    ? QStringLiteral("The connection to the E.C.U. on %1 was lost.").arg(device)
                    : QStringLiteral("The connection to the E.C.U. on %1 was lost and not "
                                     "resumed: %2.")
                          .arg(device, gaveUp));
            exit = NoEcu;
        } else if (link.reconnecting()) {
            // While the adapter is away the 2000 ms stall check below is skipped, so a long wait
            // is not reported as a stall. Only Ctrl+C, a failed output stream or the --seconds
            // limit cut the wait short, and each of these ends with NoEcu.
            if (!interrupted && out().status() == QTextStream::Ok &&
                (limit <= 0 || clock.elapsed() < limit * 1000))
                return;
            // Stopped while the adapter is away: the line was lost and is not back.
            link.stopWaiting();
            ConsoleOperator::say(
                QStringLiteral("Stopped waiting for %1 to come back.").arg(device));
            exit = NoEcu;
        } else if (link.msSinceLastScreen() > 2000) {
            ConsoleOperator::say(
                QStringLiteral("The E.C.U. on %1 stopped sending screens.").arg(device));
            exit = NoEcu;
        } else if (!interrupted && out().status() == QTextStream::Ok &&
                   (limit <= 0 || clock.elapsed() < limit * 1000)) {
            // A reader that has gone (`| head`) ends the stream as Ctrl+C does.
            return;
        } else {
            // The stream is only asked to end here. The program does not exit until the stopping
            // branch above sees the line quiet, so screens already on their way are still printed.
            link.endStream();
            stopping.start();
            return;
        }
        // Reached after a lost line, an abandoned reconnect wait, a stalled stream or the end of
        // the stopping phase, each with the exit code its branch set.
        link.finish();
        QCoreApplication::exit(exit);
    });
    // The 100 ms period is also the resolution of the --seconds limit and of the quiet-line test
    // while stopping.
    tick.start(100);
    // Returns when the tick calls QCoreApplication::exit(). The final flush below catches rows
    // printed since the last tick.
    QCoreApplication::exec();
    out() << Qt::flush;
    return exit;
}

int diff(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("The first map file."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("The second map file."));
    // Exactly two positionals are taken. A is the file read first, so the listed values run from
    // A's to B's.
    if (const auto exit = parse(parser, QStringLiteral("diff"),
                                QStringLiteral("Compares two map files block by block (B's "
                                               "values against A's)."),
                                arguments, 2))
        return *exit;
    int exit = Done;
    // mapFile() reports its own reason and sets `exit`, so a failure only has to return it. B is
    // not read when A fails.
    const std::optional<MapText::Blocks> a = mapFile(parser.positionalArguments().at(0), exit);
    if (!a)
        return exit;
    const std::optional<MapText::Blocks> b = mapFile(parser.positionalArguments().at(1), exit);
    if (!b)
        return exit;
    const MapDifference difference = MapDifference::between(*a, *b);
    // Every occurrence of "unchanged" in the block lines is replaced with "equal", the word verify
    // prints for a block with no difference.
    out() << (difference.none() ? QStringLiteral("The maps are equal.")
                                : QStringLiteral("%1 of the 2048 values differ (A -> B):")
                                      .arg(difference.changed()))
          << '\n'
          << difference.blockLines().join(u'\n').replace(QStringLiteral("unchanged"),
                                                         QStringLiteral("equal"))
          << '\n'
          << Qt::flush;
    // Differences (1) when any value differs, so a script can test the result without parsing the
    // text.
    return difference.none() ? Done : Differences;
}

int logToCsv(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The CSV file (with one log only; else each "
                                                   "log's CSV goes beside it)."),
                                    QStringLiteral("OUT"));
    parser.addOption(output);
    parser.addPositionalArgument(QStringLiteral("IN.QVL"), QStringLiteral("Data logs."),
                                 QStringLiteral("IN.QVL..."));
    // -1 lets parse() take any number of logs; the case of none is refused below, together with -o
    // given for more than one log.
    if (const auto exit = parse(parser, QStringLiteral("log2csv"),
                                QStringLiteral("The logger's CSV export of data logs (RFC 4180, "
                                               "UTF-8, units in the header row)."),
                                arguments, -1))
        return *exit;
    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty() || (parser.isSet(output) && inputs.size() > 1)) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli log2csv takes one or more logs, and "
                                            "-o only with one."));
        return BadInput;
    }
    int exit = Done;
    // Each log is handled on its own. A log that cannot be read or written is reported, sets
    // BadInput and is skipped, while the remaining logs are still converted.
    for (const QString &input : inputs) {
        QString raw, error;
        if (!TextCodec::readFile(input, raw, &error)) {
            ConsoleOperator::say(QStringLiteral("%1 cannot be read: %2.")
                                     .arg(QDir::toNativeSeparators(input), error));
            exit = BadInput;
            continue;
        }
        const QFileInfo info(input);
        // Without -o the CSV goes beside the log, named from completeBaseName(). For example,
        // /logs/run.2.qvl becomes /logs/run.2.csv, since only the last suffix is dropped.
        const QString path =
            parser.isSet(output)
                ? parser.value(output)
                : info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv"));
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // failed write leaves any earlier file at that path as it was.
        QSaveFile file(path);
        const QByteArray csv = LogFormat::csvOf(TextCodec::crLfLines(raw, false)).toUtf8();
        // A short write counts as a failure, in the same way as a failed open or commit.
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
            ConsoleOperator::say(QStringLiteral("%1 could not be written: %2.")
                                     .arg(QDir::toNativeSeparators(path), file.errorString()));
            exit = BadInput;
            continue;
        }
        // Only paths that were written are printed, one per line, so the output lists exactly the
        // CSV files made.
        out() << QDir::toNativeSeparators(path) << '\n';
    }
    out() << Qt::flush;
    return exit;
}

} // namespace Cli
