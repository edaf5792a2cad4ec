#pragma once

#include "transfer/EcuProtocol.h"
#include "transfer/MapText.h"

#include <QCommandLineOption>
#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <optional>

class CliLink;
class QCommandLineParser;

// What the commands of quorvanta-cli share: their argument parsing, the device options, map
// files read, the ECU connected for a map transfer, its map read.
namespace Cli {

QTextStream &out();
extern volatile std::sig_atomic_t interrupted;
void catchInterrupts();

// Parses a command's arguments; an exit code when the command ends here (its help, or
// arguments it cannot take), nothing when it goes on. `positionals` < 0: any number.
std::optional<int> parse(QCommandLineParser &parser, const QString &command, const QString &summary,
                         const QStringList &arguments, int positionals);
extern const QCommandLineOption deviceOption;
extern const QCommandLineOption baudOption;
// The device and speed of a device command, or the exit code of what is wrong with them.
std::optional<int> deviceOf(const QCommandLineParser &parser, const QString &command,
                            QString &device, int &baud);
// A map file's eight blocks, or nothing (the reason said, `exit` set).
std::optional<MapText::Blocks> mapFile(const QString &path, int &exit);
// The ECU connected, allowed a map transfer and in transfer mode; false (`exit` set) when not.
bool connectForMaps(CliLink &link, int &exit);
// The ECU's map read with a progress bar; nothing (the reason said) when it did not come whole.
std::optional<EcuProtocol::MapRead> readEcuMap(CliLink &link);

} // namespace Cli
