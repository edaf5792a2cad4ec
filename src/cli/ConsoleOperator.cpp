#include "ConsoleOperator.h"

#include <cstdio>
#include <poll.h>
#include <unistd.h>

bool ConsoleOperator::canAsk()
{
    return isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1;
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
    if (!canAsk())
        return false;
    say(text);
    std::fprintf(stderr, "y: %s, n: %s [%s] ", qPrintable(acceptText), qPrintable(rejectText),
                 acceptIsDefault ? "y" : "n");
    std::fflush(stderr);
    // End of input (Ctrl+D, a closed pipe) or a signal while waiting for the answer is no
    // answer, and no answer is never a yes; an empty line takes the default the prompt shows.
    // The wait is a poll(), which every signal ends (a read would go on after one).
    pollfd input{STDIN_FILENO, POLLIN, 0};
    char line[256];
    const ssize_t length =
        ::poll(&input, 1, -1) == 1 ? ::read(STDIN_FILENO, line, sizeof line - 1) : -1;
    if (length <= 0) {
        std::fputs("\n", stderr);
        return false;
    }
    const QString answer = QString::fromLocal8Bit(line, qsizetype(length)).trimmed().toLower();
    return answer.isEmpty() ? acceptIsDefault : answer.startsWith(u'y');
}
