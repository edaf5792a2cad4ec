#pragma once

#include "Colors.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

// The state of a window's named controls as the core decides it: texts, colours, visibility,
// enabled and checked flags, and component values. The core writes and reads controls by their
// documented names (LCD_1, LOGonOFF, Save_Maps, ...); a window binds the panel to its widgets
// and renders every change, and tests read the panel without any window. Only real changes are
// reported, so "write only when it differs" holds everywhere.
class ControlPanel : public QObject
{
    Q_OBJECT
public:
    enum class Prop {
        Text,
        Back,    // background colour (Rgb packed as 0xRRGGBB)
        Fore,    // text colour
        Visible,
        Enabled,
        Checked,
        Value,   // a component's numeric value (dial needle, bar level, ...)
        Caption, // a dial's caption text
        CaptionMode,
        Opaque,  // a label's background painted (true) or transparent
        ScaleTop,
        UpperMark,
        LowerMark,
    };
    Q_ENUM(Prop)

    using QObject::QObject;

    QVariant get(const QString &control, Prop prop) const;
    // Sets a property; returns true (and reports it) only when the value changed.
    bool set(const QString &control, Prop prop, const QVariant &value);

    QString text(const QString &control) const { return get(control, Prop::Text).toString(); }
    bool setText(const QString &control, const QString &text)
    {
        return set(control, Prop::Text, text);
    }
    Rgb back(const QString &control) const { return toRgb(get(control, Prop::Back)); }
    bool setBack(const QString &control, Rgb colour)
    {
        return set(control, Prop::Back, fromRgb(colour));
    }
    Rgb fore(const QString &control) const { return toRgb(get(control, Prop::Fore)); }
    bool setFore(const QString &control, Rgb colour)
    {
        return set(control, Prop::Fore, fromRgb(colour));
    }
    // Controls are visible and enabled until told otherwise.
    bool isVisible(const QString &control) const;
    bool setVisible(const QString &control, bool visible)
    {
        return set(control, Prop::Visible, visible);
    }
    bool isEnabled(const QString &control) const;
    bool setEnabled(const QString &control, bool enabled)
    {
        return set(control, Prop::Enabled, enabled);
    }
    bool isChecked(const QString &control) const { return get(control, Prop::Checked).toBool(); }
    bool setChecked(const QString &control, bool checked)
    {
        return set(control, Prop::Checked, checked);
    }
    // Whether the control has the colour given for a property (unset colours match nothing).
    bool hasBack(const QString &control, Rgb colour) const;

    // Asks the window to put the keyboard focus on a control.
    void focus(const QString &control) { emit focusRequested(control); }

    static QVariant fromRgb(Rgb colour);
    static Rgb toRgb(const QVariant &value);

    // Every property set so far, for a window binding itself after the core has started.
    const QHash<QString, QHash<Prop, QVariant>> &all() const { return m_controls; }

signals:
    void changed(const QString &control, ControlPanel::Prop prop, const QVariant &value);
    void focusRequested(const QString &control);

private:
    QHash<QString, QHash<Prop, QVariant>> m_controls;
};

inline size_t qHash(ControlPanel::Prop prop, size_t seed = 0)
{
    return ::qHash(int(prop), seed);
}
