#pragma once

#include "common/ControlPanel.h"
#include "TransferLink.h"
#include "TransferState.h"

class Clock;
class Operator;

// What a transfer operation works with: the line's protocol in the window's wording, the
// shared state, the window's controls (by their names: LogText, Text1, Label_Message, Bar32,
// ...), the clock for date stamps and the operator for messages.
struct TransferContext
{
    TransferLink &link;
    TransferState &state;
    ControlPanel &panel;
    Clock &clock;
    Operator &op;

    bool firmware() const { return link.dialect() == TransferLink::Dialect::Firmware; }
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
        panel.setNumber(panel.handle(QStringLiteral("Bar32")), ControlPanel::Prop::Value, level);
    }
    // The status line: results in blue, failures in red.
    void status(const QString &text, bool failure)
    {
        setText("Label_Message", text);
        panel.setFore(QStringLiteral("Label_Message"), failure ? Colors::red : Colors::blue);
    }
    // The window's clear action: status idle, save and burn disabled, progress 0, caption.
    void clearAction();
    // The port is closed: say so in the log and the status line.
    void noConnection();
    QString windowName() const;
};
