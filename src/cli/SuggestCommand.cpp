/*
 * Runs the suggest command. It declares the options and checks every number and the target before
 * any file is read. It then loads the map, pools the recordings and hands them, with the chosen
 * block, target table and options, to FuelSuggestions::compute. The returned report rewrites that
 * block of the map, which is written to -o, and also supplies the CSV on standard output and the
 * summaries on the status lines. number, targetOf and optionsOf each say their own reason and
 * answer empty or false, so suggest only turns those answers into BadInput.
 */
#include "CliSupport.h"
#include "Commands.h"
#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "ConsoleOperator.h"
#include "recording/RecordingReader.h"
#include "tuning/FuelSuggestions.h"
#include "tuning/TargetAfrTable.h"

#include <QCommandLineParser>
#include <QDir>

#include <cmath>
#include <memory>

namespace Cli {

namespace {

// An option's number within limits (a whole one where `whole`); nothing (the reason said) when
// it is not one.
std::optional<double> number(const QCommandLineParser &parser, const QCommandLineOption &option,
                             double lowest, double highest, const QString &what, bool whole = false)
{
    // The text is trimmed before conversion, so " 3 " passes, while the message quotes the
    // untrimmed text. A whole number must equal its floor: --block 2.5 lies between 1 and the
    // block count, but 2.5 differs from its floor 2, so it is refused.
    bool ok = false;
    const QString text = parser.value(option);
    const double value = text.trimmed().toDouble(&ok);
    if (ok && value >= lowest && value <= highest && (!whole || value == std::floor(value)))
        return value;
    // names().constLast() picks the last name of an option with several, so -o/--output is
    // reported as --output.
    ConsoleOperator::say(QStringLiteral("quorvanta-cli suggest: --%1 \"%2\" is not %3 from %4 to "
                                        "%5.")
                             .arg(option.names().constLast(), text, what, shortestText(lowest),
                                  shortestText(highest)));
    return std::nullopt;
}

// The tuner's target into `table` (nothing: the standard targets of the recordings' own load
// sites); false (the reason said) when the target given cannot be read.
bool targetOf(const QCommandLineParser &parser, const QCommandLineOption &target,
              const QCommandLineOption &targetFile, std::optional<TargetAfrTable> &table)
{
    // The table is cleared first so a false return never leaves an earlier table behind. An empty
    // table on a true return means the standard targets of the load sites.
    table.reset();
    // When both are given, the command refuses rather than letting one silently win.
    if (parser.isSet(target) && parser.isSet(targetFile)) {
        ConsoleOperator::say(
            QStringLiteral("quorvanta-cli suggest: give --target or --target-file, not both."));
        return false;
    }
    if (parser.isSet(target)) {
        const auto afr = number(parser, target, TargetAfrTable::lowest, TargetAfrTable::highest,
                                QStringLiteral("an air/fuel ratio"));
        if (afr)
            table = TargetAfrTable::uniform(*afr);
        // The uniform table holds the one ratio in every cell. A ratio outside TargetAfrTable's
        // limits has already been reported by number.
        return afr.has_value();
    }
    if (!parser.isSet(targetFile))
        return true;
    const QString path = parser.value(targetFile);
    QString text, error;
    // A file that cannot be read and a file that reads but does not parse get separate messages,
    // each naming the path with the platform's separators.
    if (!TextCodec::readFile(path, text, &error)) {
        ConsoleOperator::say(
            QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    table = TargetAfrTable::parse(text, &error);
    if (!table)
        ConsoleOperator::say(QStringLiteral("%1 is not a target table: %2.")
                                 .arg(QDir::toNativeSeparators(path), error));
    return table.has_value();
}

// The gates and limits from the command line, each within its limits; nothing (the reasons
// said) when one is not.
std::optional<SuggestionOptions> optionsOf(const QCommandLineParser &parser,
                                           const std::vector<QCommandLineOption> &given)
{
    SuggestionOptions options;
    bool ok = true;
    // given[i] must be the option made for fields[i]. suggest builds given by walking the same
    // fields() list, so the two orders match.
    const std::vector<SuggestionOptions::Field> &fields = SuggestionOptions::fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const SuggestionOptions::Field &f = fields[i];
        // Every field is checked even after a failure, so one run reports every bad value, not
        // just the first.
        if (const auto value =
                number(parser, given[i], f.lowest, f.highest, f.what, f.decimals == 0))
            f.set(options, *value);
        else
            ok = false;
    }
    // The combined check in problem() runs only once each value is within its own limits, so its
    // message never stacks on a range message.
    if (ok && !options.problem().isEmpty()) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli suggest: %1.").arg(options.problem()));
        ok = false;
    }
    return ok ? std::optional(options) : std::nullopt;
}

// The figures in this help text are taken from TargetAfrTable at run time, so the help shows the
// same targets the computation uses.
QString standardTargetsHelp()
{
    return QStringLiteral("Without a target: the standard targets of the recordings' own load "
                          "sites (their E.C.U. type, MAP sensor and scale): 14.7 in vacuum of "
                          "5 inHg and deeper, %1 at 0 psi; under boost %2 up to 5 psi, falling "
                          "to %3 at 15 psi and above (on the 55psi scale: 5psi: %2, 10psi: %4, "
                          "15psi: %3). Recordings that do not say which E.C.U. made them take "
                          "the richest of every E.C.U.: boost from load site %5 on.")
        .arg(TargetAfrTable::standardAfr(QStringLiteral(" 0 Hg")))
        .arg(TargetAfrTable::standardAfr(QStringLiteral(" 5psi")))
        .arg(TargetAfrTable::standardAfr(QStringLiteral("15psi")))
        .arg(TargetAfrTable::standardAfr(QStringLiteral("10psi")))
        .arg(TargetAfrTable::firstPossibleBoostSite());
}

} // namespace

// Returns the process exit code. That is Done on success, BadInput for any input, file or
// computation problem, or whatever parse or mapDocument hand back.
int suggest(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The map file to write."),
                                    QStringLiteral("OUT.QVM"));
    const QCommandLineOption block(QStringLiteral("block"),
                                   QStringLiteral("The fuel map's block, 1 to 8 (default 1)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption target(QStringLiteral("target"),
                                    QStringLiteral("One target air/fuel ratio for every cell."),
                                    QStringLiteral("AFR"));
    const QCommandLineOption targetFile(
        QStringLiteral("target-file"),
        QStringLiteral("A target table: 16 lines of 16 ratios (rows: RPM sites, columns: load "
                       "sites). ") +
            standardTargetsHelp(),
        QStringLiteral("FILE"));
    parser.addOptions({output, block, target, targetFile});
    // Defaults are read from a fresh SuggestionOptions, so each option's default value and its
    // help text show the same number.
    const SuggestionOptions defaults;
    std::vector<QCommandLineOption> given;
    for (const SuggestionOptions::Field &f : SuggestionOptions::fields()) {
        const QString value = shortestText(f.get(defaults));
        // Each gate option takes the field's key as its name and the default as its value. An
        // option left off the command line therefore still yields the default when optionsOf reads
        // it.
        given.emplace_back(f.key,
                           QStringLiteral("%1 (%2 to %3; default %4%5).")
                               .arg(f.help, shortestText(f.lowest), shortestText(f.highest), value,
                                    f.unit.isEmpty() ? QString() : u' ' + f.unit),
                           QStringLiteral("N"), value);
        parser.addOption(given.back());
    }
    parser.addPositionalArgument(QStringLiteral("MAP.QVM"), QStringLiteral("The map file."));
    parser.addPositionalArgument(QStringLiteral("RECORDING.csv..."),
                                 QStringLiteral("Session recordings of one engine setup "
                                                "(pooled)."));
    // parse answers an exit code when the command should end here, and nothing when the run goes
    // on.
    if (const auto exit = parse(parser, QStringLiteral("suggest"),
                                QStringLiteral("Suggests the fuel map's cells from session "
                                               "recordings: each cell with enough evidence (warm, "
                                               "steady, no fuel cut) is set to value x median "
                                               "AFR / target AFR, within --max-change. Writes the "
                                               "map with every suggestion applied and prints the "
                                               "report as CSV; the targets by load site, labelled "
                                               "as the E.C.U. names them, go to the status "
                                               "lines."),
                                arguments, -1))
        return *exit;
    const QStringList files = parser.positionalArguments();
    // The first positional argument is the map and the rest are recordings, so fewer than two
    // leaves no recording to pool.
    if (files.size() < 2) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli suggest takes a map file and at least "
                                            "one recording (quorvanta-cli suggest --help)."));
        return BadInput;
    }
    if (parser.value(output).isEmpty()) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli suggest needs -o OUT.QVM."));
        return BadInput;
    }
    // Block, options and target are all checked before any file is read. The block and the options
    // are both evaluated before the early return, so problems in both are reported in one run.
    const auto blockNumber =
        number(parser, block, 1, MapDocument::blocks, QStringLiteral("a block number"), true);
    const std::optional<SuggestionOptions> options = optionsOf(parser, given);
    if (!blockNumber || !options)
        return BadInput;
    std::optional<TargetAfrTable> table;
    if (!targetOf(parser, target, targetFile, table))
        return BadInput;

    int exit = Done;
    // When it gives no document, mapDocument leaves the code to return in exit.
    std::optional<MapDocument> document = mapDocument(files.first(), exit);
    if (!document)
        return exit;
    std::vector<std::unique_ptr<RecordingData>> recordings;
    // One unreadable recording stops the whole command. Lines skipped inside a readable recording
    // are only reported.
    for (const QString &path : files.mid(1)) {
        // Each recording lives on the heap behind a unique_ptr, so its address does not change
        // when the owning vector grows.
        auto data = std::make_unique<RecordingData>(RecordingReader::read(path));
        if (!data->error.isEmpty()) {
            ConsoleOperator::say(QStringLiteral("%1 cannot be read: %2.")
                                     .arg(QDir::toNativeSeparators(path), data->error));
            return BadInput;
        }
        if (data->skippedLines > 0)
            ConsoleOperator::say(QStringLiteral("%1: %2 lines left out (%3).")
                                     .arg(QDir::toNativeSeparators(path))
                                     .arg(data->skippedLines)
                                     .arg(data->skipReasons.join(QStringLiteral("; "))));
        recordings.push_back(std::move(data));
    }
    // These pointers do not own the recordings. The recordings vector keeps them alive through the
    // compute call.
    std::vector<const RecordingData *> pooled;
    for (const auto &data : recordings)
        pooled.push_back(data.get());
    // The value is already a whole number from 1 to MapDocument::blocks, so the cast to int loses
    // nothing.
    const int n = int(*blockNumber);
    const SuggestionReport report =
        FuelSuggestions::compute(pooled, document->block(n), table, *options);
    // Problems from the computation end the command before the block is replaced or anything is
    // written.
    if (!report.problems.isEmpty()) {
        ConsoleOperator::say(report.problems.join(QStringLiteral("; ")) + u'.');
        return BadInput;
    }
    // Worked out from the block's own values: a block read bad stays bad.
    document->setBlock(n, report.suggestedBlock(document->block(n)));
    const QString path = parser.value(output);
    QString error;
    // The map is written before the report is printed, so a failed write leaves no CSV on standard
    // output.
    if (!TextCodec::writeFile(path, document->text(), &error)) {
        ConsoleOperator::say(QStringLiteral("The map could not be written to %1: %2.")
                                 .arg(QDir::toNativeSeparators(path), error));
        return BadInput;
    }
    // The CSV comes with TextCodec's line break, which is replaced by plain newlines for standard
    // output. The flush puts the CSV out before the status lines that follow.
    out() << QString(report.csv()).replace(TextCodec::lineBreak, QStringLiteral("\n")) << Qt::flush;
    ConsoleOperator::say(report.targetSummary());
    if (!report.caution.isEmpty())
        ConsoleOperator::say(report.caution + u'.');
    ConsoleOperator::say(QStringLiteral("%1 suggestions in block %2 from %3 records (gated: %4), "
                                        "written to %5.")
                             .arg(report.suggestions())
                             .arg(n)
                             .arg(report.records)
                             .arg(report.gateSummary(), QDir::toNativeSeparators(path)));
    return Done;
}

} // namespace Cli
