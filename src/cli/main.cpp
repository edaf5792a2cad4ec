// quorvanta-cli: the terminal's core on the command line (no window, no GUI library).
#include "Commands.h"
#include "ConsoleOperator.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same names as the terminal: its backups and settings are shared.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvanta Vyn"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvanta"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // When asked for, the usage goes to standard output with success. With no command at all, it
    // goes to the error stream with BadInput. --help is recognised only as the first argument.
    if (arguments.isEmpty() || arguments.first() == u"--help" || arguments.first() == u"-h") {
        std::fputs(qPrintable(Cli::usage()), arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? Cli::BadInput : Cli::Done;
    }
    // The command name is removed, so each command receives only its own arguments.
    const QString command = arguments.takeFirst();
    const struct
    {
        const char *name;
        int (*run)(const QStringList &);
    } commands[] = {{"ports", Cli::ports},      {"monitor", Cli::monitor},
                    {"read-map", Cli::readMap}, {"burn", Cli::burn},
                    {"verify", Cli::verify},    {"diff", Cli::diff},
                    {"log2csv", Cli::logToCsv}, {"suggest", Cli::suggest}};
    // The match is exact and case-sensitive. A new command must be added both to this table and to
    // the list in the message below.
    for (const auto &c : commands)
        if (command == QLatin1String(c.name))
            return c.run(arguments);
    ConsoleOperator::say(
        QStringLiteral("quorvanta-cli: there is no command \"%1\". Commands: "
                       "ports, monitor, read-map, burn, verify, diff, log2csv, suggest "
                       "(quorvanta-cli --help).")
            .arg(command));
    return Cli::BadInput;
}
