/*
 * Carries out each Operator request with a modal Qt dialog parented to m_parent: message and
 * question boxes, a two-button confirmation, item and text input, file choosers and the print
 * dialog. The boxes and input dialogs show the application's display name when given no title,
 * while the file and print dialogs take the title as it is. A cancelled input comes back as
 * nullopt, and a cancelled file chooser as an empty name.
 */
#include "QtOperator.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

namespace {

// Each Operator icon maps onto one QMessageBox icon. None, and any value the switch does not list,
// gives no icon.
QMessageBox::Icon boxIcon(Operator::Icon icon)
{
    switch (icon) {
    case Operator::Icon::Information:
        return QMessageBox::Information;
    case Operator::Icon::Warning:
        return QMessageBox::Warning;
    case Operator::Icon::Error:
        return QMessageBox::Critical;
    case Operator::Icon::Question:
        return QMessageBox::Question;
    case Operator::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// An empty title is replaced by the application's display name, so callers may pass {}.
QString titleOr(const QString &title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

} // namespace

void QtOperator::beep()
{
    QApplication::beep();
}

void QtOperator::message(const QString &text, Icon icon, const QString &title)
{
    QMessageBox box(boxIcon(icon), titleOr(title), text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtOperator::question(const QString &text, const QString &title)
{
    // Only Yes gives true; any other way out of the box, Esc included, gives false.
    return QMessageBox::question(m_parent, titleOr(title), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtOperator::confirm(const QString &text, const QString &acceptText, const QString &rejectText,
                         bool acceptIsDefault, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, titleOr(title), text, QMessageBox::NoButton, m_parent);
    QPushButton *accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton *reject = box.addButton(rejectText, QMessageBox::RejectRole);
    // Enter picks the default button. Esc and the title bar's close button both act as reject, so
    // clickedButton() is reject then and the result is false.
    box.setDefaultButton(acceptIsDefault ? accept : reject);
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}

std::optional<int> QtOperator::chooseItem(const QString &prompt, const QStringList &items,
                                          const QString &title)
{
    bool ok = false;
    // The list is not editable and starts on item 0, so the returned text is always one of the
    // items.
    const QString chosen =
        QInputDialog::getItem(m_parent, titleOr(title), prompt, items, 0, false, &ok);
    // An empty list gives nullopt even when the dialog was accepted.
    if (!ok || items.isEmpty())
        return std::nullopt;
    // indexOf returns the first match. With items {"A","B","A"}, choosing the third entry returns
    // 0.
    return int(items.indexOf(chosen));
}

std::optional<QString> QtOperator::inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, titleOr(title), prompt, QLineEdit::Normal,
                                               defaultText, &ok);
    // Cancel gives nullopt, while an accepted empty field gives an empty string, so callers can
    // tell the two apart.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtOperator::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    // The title is passed without the display-name fallback. An empty string means the user
    // cancelled.
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QString QtOperator::saveFileName(const QString &title, const QString &folder, const QString &filter,
                                 bool promptOverwrite)
{
    // With promptOverwrite false, choosing an existing file returns it without Qt's replace
    // question.
    return QFileDialog::getSaveFileName(m_parent, title, folder, filter, nullptr,
                                        promptOverwrite ? QFileDialog::Options()
                                                        : QFileDialog::DontConfirmOverwrite);
}

bool QtOperator::printDialog(QPrinter &printer)
{
    QPrintDialog dialog(&printer, m_parent);
    // The dialog writes the chosen settings into `printer`. Only Accepted counts, so a cancel
    // leaves nothing to print with.
    return dialog.exec() == QDialog::Accepted;
}
