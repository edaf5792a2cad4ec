/*
 * Implements the window's clear action and the closed-port report on the shared panel. The burn
 * button stays untouched in the capture window, and the caption follows the log's dialect.
 */
#include "TransferContext.h"

void TransferContext::clearAction()
{
    if (firmware())
        log.setRed(false);
    status(QStringLiteral("Quorvanta E.C.U. Status"), false);
    setEnabled(ProgrammerControls::saveButton, false);
    if (qstrcmp(window, ProgrammerControls::captureWindow) != 0)
        setEnabled(ProgrammerControls::burnButton, false);
    setProgress(0);
    panel.setText(windowName(), firmware() ? QStringLiteral("Quorvanta Flash")
                                           : QStringLiteral("Quorvanta Maps"));
}

void TransferContext::noConnection()
{
    const QString text = QStringLiteral("<- No Connection to E.C.U. ->");
    log.set(text);
    status(text, true);
    setProgress(0);
}
