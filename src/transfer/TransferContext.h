#pragma once

#include "common/ControlPanel.h"
#include "EcuProtocol.h"
#include "ProgrammerControls.h"
#include "TransferLog.h"
#include "TransferState.h"

class Clock;
class Operator;

// What a transfer operation works with: the line's protocol, the window's transfer log (in the
// window's own wording), the shared state, the window's controls, the clock for date stamps and
// the operator for messages.
struct TransferContext
{
    EcuProtocol &protocol;
    TransferLog &log;
    TransferState &state;
    ControlPanel &panel;
    Clock &clock;
    Operator &op;
    const char *window; // the window's name: mapsWindow, firmwareWindow or captureWindow

    bool firmware() const { return log.dialect() == TransferLog::Dialect::Firmware; }
    SerialLine &line() const { return protocol.line(); }
    QString text(const char *control) const { return panel.text(QLatin1String(control)); }
    void setText(const char *control, const QString &text)
    {
        panel.setText(QLatin1String(control), text);
    }
    void append(const char *control, const QString &text)
    {
        const ControlPanel::Handle h = panel.handle(QLatin1String(control));
        panel.setText(h, h->text + text);
    }
    void setEnabled(const char *control, bool enabled)
    {
        panel.setEnabled(QLatin1String(control), enabled);
    }
    void setProgress(int level)
    {
        panel.setNumber(panel.handle(ProgrammerControls::progressBar), ControlPanel::Prop::Value,
                        level);
    }
    // The status line: results in blue, failures in red.
    void status(const QString &text, bool failure)
    {
        setText(ProgrammerControls::statusLine, text);
        panel.setFore(ProgrammerControls::statusLine, failure ? Colors::red : Colors::blue);
    }
    // The window's clear action: status idle, save and burn disabled, progress 0, caption.
    void clearAction();
    // The port is closed: say so in the log and the status line.
    void noConnection();
    QString windowName() const { return QLatin1String(window); }
};
