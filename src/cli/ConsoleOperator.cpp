#include "ConsoleOperator.h"

#include <QTextStream>

#include <cstdio>
#include <unistd.h>

bool ConsoleOperator::inputIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

bool ConsoleOperator::errorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void ConsoleOperator::say(const QString &text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void ConsoleOperator::message(const QString &text, Icon, const QString &)
{
    say(text);
}

bool ConsoleOperator::question(const QString &text, const QString &)
{
    return confirm(text, QStringLiteral("yes"), QStringLiteral("no"), false);
}

bool ConsoleOperator::confirm(const QString &text, const QString &acceptText,
                              const QString &rejectText, bool acceptIsDefault, const QString &)
{
    if (!inputIsTerminal())
        return false;
    say(text);
    std::fprintf(stderr, "y: %s, n: %s [%s] ", qPrintable(acceptText), qPrintable(rejectText),
                 acceptIsDefault ? "y" : "n");
    std::fflush(stderr);
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer.isEmpty() ? acceptIsDefault : answer.startsWith(u'y');
}
