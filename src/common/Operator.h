#pragma once

#include <optional>
#include <QString>
#include <QStringList>

class QPrinter;

// Everything that asks the person at the screen: beeps, message boxes, questions, input boxes,
// file and print dialogs. The real one shows Qt dialogs; tests use a scripted operator.
class Operator
{
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~Operator() = default;

    virtual void beep() = 0;
    virtual void message(const QString &text, Icon icon, const QString &title = {}) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(const QString &text, const QString &title = {}) = 0;
    // A choice between two buttons (for example "Burn" and "Cancel"); true for the first.
    // Enter takes the default one.
    virtual bool confirm(const QString &text, const QString &acceptText, const QString &rejectText,
                         bool acceptIsDefault, const QString &title = {}) = 0;
    // One of `items`, by its index, or nothing when cancelled.
    virtual std::optional<int> chooseItem(const QString &prompt, const QStringList &items,
                                          const QString &title = {}) = 0;
    // The entered text, or nothing when cancelled.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title = {},
                                            const QString &defaultText = {}) = 0;
    // The chosen path, or an empty text when cancelled.
    virtual QString openFileName(const QString &title, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                                 bool promptOverwrite = true) = 0;
    // Lets the operator choose and set up the printer; false when cancelled.
    virtual bool printDialog(QPrinter &printer) = 0;
};
