/*
 * Implements read-map and verify, the two commands that read the E.C.U.'s whole map. Both follow
 * the same order. Their arguments are parsed, an InterruptWatch is set on the link's transfer
 * state, connectForMaps() puts the ECU in transfer mode, readEcuMap() brings the image, and the
 * link is finished before the result is used. read-map writes the image with the ECU's identity as
 * a map file. verify cuts the image into blocks and compares them with a map file.
 */
#include "CliLink.h"
#include "CliSupport.h"
#include "Commands.h"
#include "common/Clock.h"
#include "common/TextCodec.h"
#include "ConsoleOperator.h"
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
    // -o is an option and not a positional, so its absence only shows as an empty value. It is
    // refused here, before any device is opened.
    if (parser.value(output).isEmpty()) {
        ConsoleOperator::say(QStringLiteral("quorvanta-cli read-map needs -o FILE."));
        return BadInput;
    }
    CliLink link(device, baud);
    // Made before connecting so that a Ctrl+C during the connect or the read cancels the transfer.
    // The watch lasts until the function returns.
    InterruptWatch watch(link.state());
    int exit = Done;
    if (!connectForMaps(link, exit, QStringLiteral("Not read")))
        return exit;
    const std::optional<EcuProtocol::MapRead> read = readEcuMap(link, exit);
    // Finished before the result is checked, so the link is closed on a failed or cancelled read
    // as well.
    link.finish();
    if (!read)
        return exit;
    const QString path = parser.value(output);
    QString error;
    SystemClock clock;
    // The file text is built from the current time, the identity read at connect and the image. A
    // write failure is BadInput, and the ECU has already been released.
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
    // The file is read before any connection, so a bad map file fails without touching the ECU.
    const std::optional<MapText::Blocks> file = mapFile(parser.positionalArguments().first(), exit);
    if (!file)
        return exit;
    CliLink link(device, baud);
    InterruptWatch watch(link.state());
    if (!connectForMaps(link, exit, QStringLiteral("Not verified")))
        return exit;
    const std::optional<EcuProtocol::MapRead> read = readEcuMap(link, exit);
    link.finish();
    if (!read)
        return exit;
    MapText::Blocks ecu;
    // Block n (from 0) is the slice starting at n × blockSize, giving the same eight-block layout
    // that mapFile() returns for the file.
    for (int n = 0; n < MapText::blocks; ++n)
        ecu[n] = read->image.mid(n * MapText::blockSize, MapText::blockSize);
    // The file is passed as the first map and the ECU as the second, so oldValue is the file's
    // value and newValue the E.C.U.'s.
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
        // Marks cells left out of the list. For example, 10 changed cells with 3 in firstCells
        // print those 3 and then "; ...".
        out() << (block.changed > block.firstCells.size() ? "; ...\n" : "\n");
    }
    out() << Qt::flush;
    return difference.none() ? Done : Differences;
}

} // namespace Cli
