/*
 * Declares the Operator that uses Qt dialogs. Its only state is the widget its dialogs open over,
 * which is given at construction or swapped later, and every override opens a modal dialog
 * parented to it.
 */
#pragma once

#include "common/Operator.h"

class QWidget;

// The operator through Qt's own dialogs, centred over a parent window.
class QtOperator : public Operator
{
public:
    // With a null parent, the dialogs open as top-level windows with no window to centre over.
    explicit QtOperator(QWidget *parent = nullptr) : m_parent(parent) {}
    // The new parent applies only to dialogs opened after this call.
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void beep() override;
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

private:
    // Not owned: nothing here deletes it, and it must still exist whenever a dialog opens.
    QWidget *m_parent = nullptr;
};
