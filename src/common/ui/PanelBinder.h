#pragma once

#include "common/ControlPanel.h"
#include "common/FramePacer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QWidget;

// Renders a control panel on a window: every change of a named control's property is applied
// to the widget or action of that objectName under the root widget. A control the window does
// not have is looked for once and then ignored; its name is kept in missingControls(), so a
// misspelt name shows in the tests instead of a readout that silently stays blank. Changes are
// gathered and applied at most once per display frame, so a control written many times between two
// frames (colours of a label, a value during a burst of screens) is rendered once, with its latest
// state, and a control that did not change is not touched.
class PanelBinder : public QObject
{
    Q_OBJECT
public:
    PanelBinder(ControlPanel &panel, QWidget *root);

    // Applies everything the panel holds (for a window created after the core started).
    void applyAll();
    // Applies the gathered changes now (they are otherwise applied at the next frame).
    void flush();
    // How many times gathered changes were rendered (for the figures of benchmarks).
    quint64 framesRendered() const { return m_framesRendered; }
    // The controls the core wrote that this window does not have.
    QStringList missingControls() const;

private:
    enum class Kind {
        None,
        Label,
        Button,
        LineEdit,
        TextBox,
        GroupBox,
        Number,
        Action,
        Component,
        Window,
        Other
    };
    struct Target
    {
        QPointer<QObject> object;
        Kind kind = Kind::None;
        quint32 dirty = 0; // properties changed since the last flush
    };

    void gather(ControlPanel::Control *control, ControlPanel::Prop prop);
    void applyGathered();
    void apply(ControlPanel::Control *control, ControlPanel::Prop prop);
    Target &target(const ControlPanel::Control *control);
    QObject *find(const QString &control) const;
    void applyColours(QWidget *widget, const ControlPanel::Control &control, Kind kind);

    ControlPanel &m_panel;
    QWidget *m_root;
    QHash<const ControlPanel::Control *, Target> m_targets;
    QSet<QString> m_missing;
    QList<ControlPanel::Control *> m_dirty;
    FramePacer m_pacer;
    quint64 m_framesRendered = 0;
};
