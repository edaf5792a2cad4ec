#pragma once

#include "transfer/SafeBurn.h"

#include <QString>
#include <QStringList>

#include <functional>

class CliLink;
class Clock;
class Operator;

// quorvanta-cli burn, apart from its arguments: the burn through the gate on a link, and its
// outcome in the command line's words and exit codes.
namespace Cli {

struct BurnRequest
{
    QString path; // the map file, as named on the command line
    QString text; // its text
    bool yes = false;
    bool backup = true;
};

// A burn's outcome as the command line says it: the exit code of the README's table, the
// results for standard output, the problems for the error stream (the first line names the
// outcome and the device), and what the gate decided.
struct BurnWords
{
    int exit = 0;
    QStringList out;
    QStringList err;
    SafeBurn::Result result;
};

// `unasked`: the question nobody could be asked (no terminal), or empty.
BurnWords burnWords(const SafeBurn::Result &result, const QString &device, const QString &path,
                    const QString &unasked = {});

// The burn on a link in transfer mode. The go-ahead is asked of `op` when `canAsk` (a person at
// a terminal), or given by --yes, whose difference report then goes out through `print` as a
// result.
BurnWords burnOnLink(CliLink &link, const BurnRequest &request, Operator &op, bool canAsk,
                     Clock &clock, const std::function<void(const QString &)> &print);

} // namespace Cli
