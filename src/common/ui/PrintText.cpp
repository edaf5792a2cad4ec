/*
 * Asks for a printer through the operator, then prints the text with CR LF turned into LF and one
 * newline put first, which gives the empty first line.
 */
#include "PrintText.h"

#include "common/Operator.h"

#include <QPrinter>
#include <QTextDocument>

bool printText(Operator &op, const QString &text, const QFont &font)
{
    QPrinter printer;
    if (!op.printDialog(printer)) {
        op.beep();
        return false;
    }
    QTextDocument document;
    document.setDefaultFont(font);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    document.setPlainText(u'\n' + plain);
    document.print(&printer);
    return true;
}
