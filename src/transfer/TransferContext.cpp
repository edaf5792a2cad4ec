#include "TransferContext.h"

#include "link/SerialLine.h"

QString TransferContext::windowName() const
{
    return firmware() ? QStringLiteral("Form7") : QStringLiteral("Form2");
}

void TransferContext::clearAction()
{
    if (firmware())
        link.setLogRed(false);
    status(QStringLiteral("Quorvanta E.C.U. Status"), false);
    setEnabled("save", false);
    setEnabled("SENDecu_FILE", false);
    setProgress(0);
    panel.setText(windowName(),
                  firmware() ? QStringLiteral("Quorvanta Flash") : QStringLiteral("Quorvanta Maps"));
}

void TransferContext::noConnection()
{
    const QString text = QStringLiteral("<- No Connection to E.C.U. ->");
    link.setLog(text);
    status(text, true);
    setProgress(0);
}
