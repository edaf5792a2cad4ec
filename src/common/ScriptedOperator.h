#pragma once

#include "Operator.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// A scripted operator for tests: it records what it was asked and answers from queues that the
// test fills beforehand. An empty queue answers No, Cancel or an empty path.
class ScriptedOperator : public Operator
{
public:
    struct Message
    {
        QString text;
        Icon icon;
        QString title;
    };

    void beep() override { ++m_beeps; }
    void message(const QString &text, Icon icon, const QString &title = {}) override;
    bool question(const QString &text, const QString &title = {}) override;
    bool confirm(const QString &text, const QString &acceptText, const QString &rejectText,
                 bool acceptIsDefault, const QString &title = {}) override;
    std::optional<int> chooseItem(const QString &prompt, const QStringList &items,
                                  const QString &title = {}) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title = {},
                                    const QString &defaultText = {}) override;
    QString openFileName(const QString &title, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &title, const QString &folder, const QString &filter,
                         bool promptOverwrite = true) override;
    bool printDialog(QPrinter &printer) override;

    // Answers to questions and confirmations alike.
    QQueue<bool> questionAnswers;
    QQueue<std::optional<int>> choiceAnswers;
    // What each confirmation offered as its default (true: the accepting button).
    QList<bool> confirmDefaults;
    // The items of the last list offered.
    QStringList lastItems;
    QQueue<std::optional<QString>> inputAnswers;
    QQueue<QString> fileAnswers;
    QQueue<bool> printAnswers;
    // Sets up the printer of an accepted print dialog (a test prints to a PDF file).
    std::function<void(QPrinter &)> preparePrinter;

    int beeps() const { return m_beeps; }
    const QList<Message> &messages() const { return m_messages; }
    // Every prompt of every kind, in order ("question: ...", "open: ...", ...).
    const QStringList &asked() const { return m_asked; }
    void clear();

private:
    int m_beeps = 0;
    QList<Message> m_messages;
    QStringList m_asked;
};
