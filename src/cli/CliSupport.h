#pragma once

#include "maps/MapDocument.h"
#include "transfer/EcuProtocol.h"
#include "transfer/MapText.h"
#include "transfer/TransferState.h"

#include <QCommandLineOption>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <optional>

class CliLink;
class QCommandLineParser;

// What the commands of quorvanta-cli share: their argument parsing, the device options, map
// files read, the ECU connected for a map transfer, its map read.
namespace Cli {

QTextStream &out();
// Set by SIGINT, SIGTERM, SIGHUP and SIGQUIT once catchInterrupts() has run, which also makes
// a write into a closed pipe fail rather than end the program.
extern volatile std::sig_atomic_t interrupted;
void catchInterrupts();
// The transfers on `state` read that flag wherever they look for a cancel (a read, a burn
// before the point where it becomes started).
void readInterrupts(TransferState &state);

// While it lives, an interruption cancels the transfer on the line (a read, a burn before its
// erase), or, while a burn writes the ECU, is held until the burn ends, said in one line.
class InterruptWatch
{
public:
    explicit InterruptWatch(TransferState &state);

private:
    QTimer m_timer;
    bool m_said = false;
};

// Parses a command's arguments; an exit code when the command ends here (its help, or
// arguments it cannot take), nothing when it goes on. `positionals` < 0: any number.
std::optional<int> parse(QCommandLineParser &parser, const QString &command, const QString &summary,
                         const QStringList &arguments, int positionals);
// A command on the E.C.U.'s line: --device and --baud added to the command's own options,
// the arguments parsed and the device and speed read; an exit code when the command ends here
// (its help, arguments it cannot take, no device).
std::optional<int> parseDeviceCommand(QCommandLineParser &parser, const QString &command,
                                      const QString &summary, const QStringList &arguments,
                                      int positionals, QString &device, int &baud);
// A map file's eight blocks, or its document; nothing (the reason said, `exit` set) when it
// cannot be read or is not a map.
std::optional<MapText::Blocks> mapFile(const QString &path, int &exit);
std::optional<MapDocument> mapDocument(const QString &path, int &exit);
// The ECU connected, allowed a map transfer and in transfer mode; false (`exit` set, the
// refusal said beginning with `outcome` and the device) when not.
bool connectForMaps(CliLink &link, int &exit, const QString &outcome);
// The ECU's map read with a progress bar; nothing (the reason said, `exit` set) when it did
// not come whole or was cancelled.
std::optional<EcuProtocol::MapRead> readEcuMap(CliLink &link, int &exit);

} // namespace Cli
