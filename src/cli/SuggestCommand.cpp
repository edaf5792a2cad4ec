#include "CliSupport.h"
#include "Commands.h"
#include "common/TextCodec.h"
#include "ConsoleOperator.h"
#include "live/Channels.h"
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
    bool ok = false;
    const QString text = parser.value(option);
    const double value = text.trimmed().toDouble(&ok);
    if (ok && value >= lowest && value <= highest && (!whole || value == std::floor(value)))
        return value;
    ConsoleOperator::say(QStringLiteral("quorvanta-cli suggest: --%1 \"%2\" is not %3 from %4 to "
                                        "%5.")
                             .arg(option.names().constLast(), text, what)
                             .arg(lowest)
                             .arg(highest));
    return std::nullopt;
}

std::optional<TargetAfrTable> targetOf(const QCommandLineParser &parser,
                                       const QCommandLineOption &target,
                                       const QCommandLineOption &targetFile)
{
    if (parser.isSet(target) && parser.isSet(targetFile)) {
        ConsoleOperator::say(
            QStringLiteral("quorvanta-cli suggest: give --target or --target-file, not both."));
        return std::nullopt;
    }
    if (parser.isSet(target)) {
        const auto afr = number(parser, target, TargetAfrTable::lowest, TargetAfrTable::highest,
                                QStringLiteral("an air/fuel ratio"));
        return afr ? std::optional(TargetAfrTable::uniform(*afr)) : std::nullopt;
    }
    if (!parser.isSet(targetFile))
        return TargetAfrTable::standard();
    const QString path = parser.value(targetFile);
    QString text, error;
    if (!TextCodec::readFile(path, text, &error)) {
        ConsoleOperator::say(
            QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), error));
        return std::nullopt;
    }
    std::optional<TargetAfrTable> table = TargetAfrTable::parse(text, &error);
    if (!table)
        ConsoleOperator::say(QStringLiteral("%1 is not a target table: %2.")
                                 .arg(QDir::toNativeSeparators(path), error));
    return table;
}

} // namespace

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
                       "sites). Without a target: 14.7 in vacuum, down to 12.0 at full boost."),
        QStringLiteral("FILE"));
    const SuggestionOptions defaults;
    const QCommandLineOption delay(
        QStringLiteral("delay-ms"),
        QStringLiteral("The sensor's transport delay (default %1 ms).").arg(defaults.delayMs),
        QStringLiteral("N"), QString::number(defaults.delayMs));
    const QCommandLineOption minSamples(
        QStringLiteral("min-samples"),
        QStringLiteral("Samples a cell needs for a suggestion (default %1).")
            .arg(defaults.minSamples),
        QStringLiteral("N"), QString::number(defaults.minSamples));
    const QCommandLineOption maxChange(
        QStringLiteral("max-change"),
        QStringLiteral("The largest change of a cell, in per cent (default %1).")
            .arg(defaults.maxChangePct),
        QStringLiteral("PCT"), QString::number(defaults.maxChangePct));
    const QCommandLineOption minWater(
        QStringLiteral("min-water"),
        QStringLiteral("The coolest water that counts as a warm engine (default %1 %2).")
            .arg(defaults.minWaterC)
            .arg(Channels::unit(Channels::Id::Water)),
        QStringLiteral("C"), QString::number(defaults.minWaterC));
    parser.addOptions({output, block, target, targetFile, delay, minSamples, maxChange, minWater});
    parser.addPositionalArgument(QStringLiteral("MAP.QVM"), QStringLiteral("The map file."));
    parser.addPositionalArgument(QStringLiteral("RECORDING.csv..."),
                                 QStringLiteral("Session recordings (pooled)."));
    if (const auto exit = parse(parser, QStringLiteral("suggest"),
                                QStringLiteral("Suggests the fuel map's cells from session "
                                               "recordings: each cell with enough evidence (warm, "
                                               "steady, no fuel cut) is set to value x median "
                                               "AFR / target AFR, within --max-change. Writes the "
                                               "map with every suggestion applied and prints the "
                                               "report as CSV."),
                                arguments, -1))
        return *exit;
    const QStringList files = parser.positionalArguments();
    if (files.size() < 2) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli suggest takes a map file and at least "
                                            "one recording (quorvanta-cli suggest --help)."));
        return BadInput;
    }
    if (parser.value(output).isEmpty()) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli suggest needs -o OUT.QVM."));
        return BadInput;
    }
    SuggestionOptions options;
    const auto blockNumber =
        number(parser, block, 1, MapDocument::blocks, QStringLiteral("a block number"), true);
    const auto delayMs = number(parser, delay, 0, 5000, QStringLiteral("a delay in ms"));
    const auto samples =
        number(parser, minSamples, 1, 1e9, QStringLiteral("a number of samples"), true);
    const auto change = number(parser, maxChange, 0, 100, QStringLiteral("a percentage"));
    const auto water = number(parser, minWater, -40, 150, QStringLiteral("a temperature"));
    if (!blockNumber || !delayMs || !samples || !change || !water)
        return BadInput;
    options.delayMs = *delayMs;
    options.minSamples = int(*samples);
    options.maxChangePct = *change;
    options.minWaterC = *water;
    const std::optional<TargetAfrTable> table = targetOf(parser, target, targetFile);
    if (!table)
        return BadInput;

    int exit = Done;
    std::optional<MapDocument> document = mapDocument(files.first(), exit);
    if (!document)
        return exit;
    std::vector<std::unique_ptr<RecordingData>> recordings;
    for (const QString &path : files.mid(1)) {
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
    std::vector<const RecordingData *> pooled;
    for (const auto &data : recordings)
        pooled.push_back(data.get());
    const int n = int(*blockNumber);
    const SuggestionReport report =
        FuelSuggestions::compute(pooled, document->block(n), *table, options);
    if (!report.problems.isEmpty()) {
        ConsoleOperator::say(report.problems.join(QStringLiteral("; ")) + u'.');
        return BadInput;
    }
    // Worked out from the block's own values: a block read bad stays bad.
    document->setBlock(n, report.suggestedBlock(document->block(n)));
    const QString path = parser.value(output);
    QString error;
    if (!TextCodec::writeFile(path, document->text(), &error)) {
        ConsoleOperator::say(QStringLiteral("The map could not be written to %1: %2.")
                                 .arg(QDir::toNativeSeparators(path), error));
        return BadInput;
    }
    out() << QString(report.csv()).replace(TextCodec::lineBreak, QStringLiteral("\n")) << Qt::flush;
    ConsoleOperator::say(QStringLiteral("%1 suggestions in block %2 from %3 records (gated: %4), "
                                        "written to %5.")
                             .arg(report.suggestions())
                             .arg(n)
                             .arg(report.records)
                             .arg(report.gateSummary(), QDir::toNativeSeparators(path)));
    return Done;
}

} // namespace Cli
