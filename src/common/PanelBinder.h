#pragma once

#include "ControlPanel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

// Renders a control panel on a window: every change of a named control's property is applied
// to the widget or action of that objectName under the root widget. Controls the window does
// not have are ignored. Changes are gathered and applied once the current handler returns, so
// a control written several times in one pass (colours of a label, a value during a burst of
// screens) is rendered once, with its latest state.
class PanelBinder : public QObject
{
    Q_OBJECT
public:
    PanelBinder(ControlPanel &panel, QWidget *root);

    // Applies everything the panel holds (for a window created after the core started).
    void applyAll();
    // Applies the gathered changes now.
    void flush();

private:
    enum class Kind { None, Label, Button, LineEdit, GroupBox, Number, Action, Component, Other };
    struct Target
    {
        QPointer<QObject> object;
        Kind kind = Kind::None;
        quint32 dirty = 0; // properties changed since the last flush
    };

    void gather(ControlPanel::Control *control, ControlPanel::Prop prop);
    void apply(ControlPanel::Control *control, ControlPanel::Prop prop);
    Target &target(const ControlPanel::Control *control);
    QObject *find(const QString &control) const;
    void applyColours(QWidget *widget, const ControlPanel::Control &control, Kind kind);

    ControlPanel &m_panel;
    QWidget *m_root;
    QHash<const ControlPanel::Control *, Target> m_targets;
    QList<ControlPanel::Control *> m_dirty;
    bool m_flushScheduled = false;
};
