/*
 * Each prompt adds a prefixed line to asked and takes its answer from the front of its queue, so a
 * test queues answers in prompt order. An empty queue gives false, nullopt or an empty path.
 * Questions and confirmations share one queue, as do open and save dialogs.
 */
#include "ScriptedOperator.h"

void ScriptedOperator::message(const QString &text, Icon icon, const QString &title)
{
    m_messages.append({text, icon, title});
    // Only message keeps the title; the other prompts record no title.
    m_asked << QStringLiteral("message: ") + text;
}

bool ScriptedOperator::question(const QString &text, const QString &)
{
    m_asked << QStringLiteral("question: ") + text;
    return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
}

bool ScriptedOperator::confirm(const QString &text, const QString &acceptText,
                               const QString &rejectText, bool acceptIsDefault, const QString &)
{
    m_asked << QStringLiteral("confirm: ") + text + QStringLiteral(" [") + acceptText +
                   QStringLiteral("/") + rejectText + u']';
    // One entry per confirmation, so its index matches the confirmation's order.
    confirmDefaults << acceptIsDefault;
    return questionAnswers.isEmpty() ? false : questionAnswers.dequeue();
}

std::optional<int> ScriptedOperator::chooseItem(const QString &prompt, const QStringList &items,
                                                const QString &)
{
    m_asked << QStringLiteral("choose: ") + prompt;
    // Replaced on each call, so only the last list offered is kept.
    lastItems = items;
    return choiceAnswers.isEmpty() ? std::nullopt : choiceAnswers.dequeue();
}

std::optional<QString> ScriptedOperator::inputBox(const QString &prompt, const QString &,
                                                  const QString &)
{
    m_asked << QStringLiteral("input: ") + prompt;
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}

QString ScriptedOperator::openFileName(const QString &title, const QString &, const QString &)
{
    m_asked << QStringLiteral("open: ") + title;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedOperator::saveFileName(const QString &title, const QString &, const QString &, bool)
{
    m_asked << QStringLiteral("save: ") + title;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

bool ScriptedOperator::printDialog(QPrinter &printer)
{
    m_asked << QStringLiteral("print");
    const bool accepted = printAnswers.isEmpty() ? false : printAnswers.dequeue();
    // A printer is set up only when the dialog answer was yes and a preparer is set.
    if (accepted && preparePrinter)
        preparePrinter(printer);
    return accepted;
}

// The answer queues and lastItems stay as they are, so answers queued earlier still apply after a
// clear.
void ScriptedOperator::clear()
{
    m_beeps = 0;
    confirmDefaults.clear();
    m_messages.clear();
    m_asked.clear();
}
