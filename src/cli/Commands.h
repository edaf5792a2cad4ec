#pragma once

#include <QStringList>

// The commands of quorvanta-cli. Each takes its own arguments (after the command's name) and
// returns the program's exit code.
namespace Cli {

enum Exit {
    Done = 0,
    Differences = 1,
    BadInput = 2, // bad arguments, an input file that cannot be read or parsed, a refusal
    NoEcu = 3,    // no ECU, a time-out, a lost line
    VerifyFailed = 4,
    StoppedInBlock = 5 // a burn stopped inside a block: the ECU's map is incomplete
};

int ports(const QStringList &arguments);
int monitor(const QStringList &arguments);
int readMap(const QStringList &arguments);
int burn(const QStringList &arguments);
int verify(const QStringList &arguments);
int diff(const QStringList &arguments);
int logToCsv(const QStringList &arguments);
int suggest(const QStringList &arguments);

// The program's own help: the commands and the exit codes.
QString usage();

} // namespace Cli
