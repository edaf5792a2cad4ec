#pragma once

#include "common/Operator.h"

// The person at a terminal: messages on the error stream; questions answered at the terminal
// when standard input and the error stream are one, refused otherwise (a script never gets a
// question it cannot answer, nor a person one they cannot see). End of input is a no.
class ConsoleOperator : public Operator
{
public:
    void beep() override {}
    void message(const QString &text, Icon icon, const QString &title = {}) override;
    bool question(const QString &text, const QString &title = {}) override;
    bool confirm(const QString &text, const QString &acceptText, const QString &rejectText,
                 bool acceptIsDefault, const QString &title = {}) override;
    std::optional<int> chooseItem(const QString &, const QStringList &,
                                  const QString & = {}) override
    {
        return std::nullopt;
    }
    std::optional<QString> inputBox(const QString &, const QString & = {},
                                    const QString & = {}) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, bool = true) override
    {
        return {};
    }
    bool printDialog(QPrinter &) override { return false; }

    // A question and its report reach a person: standard input and the error stream are the
    // terminal.
    static bool canAsk();
    static bool errorIsTerminal();
    // One line to the error stream.
    static void say(const QString &text);
};
