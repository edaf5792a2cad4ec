#pragma once

#include "Colors.h"

#include <deque>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The state of a window's named controls as the core decides it: texts, colours, visibility,
// enabled and checked flags, and component values. The core writes and reads controls by their
// documented names (LCD_1, LOGonOFF, Save_Maps, ...); a window binds the panel to its widgets
// and renders every change, and tests read the panel without any window. Only real changes are
// reported, so "write only when it differs" holds everywhere.
//
// A panel knows only the names its window declares (the window's control header lists them).
// Naming any other control is a mistake in the code: it goes to the miss handler, which stops a
// debug build (and so every test) and only warns in a release build, where the write is dropped
// and a read answers empty, hidden and disabled.
//
// Code on the per-screen path holds a Handle to a control instead of its name: a handle stays
// valid for the panel's life and costs no lookup.
class ControlPanel : public QObject
{
    Q_OBJECT
public:
    enum class Prop {
        Text,
        Back, // background colour (Rgb packed as 0xRRGGBB)
        Fore, // text colour
        Visible,
        Enabled,
        Checked,
        Value,   // a component's numeric value (dial needle, bar level, ...)
        Caption, // a dial's caption text
        CaptionMode,
        Opaque, // a label's background painted (true) or transparent
        ScaleTop,
        UpperMark,
        LowerMark,
    };
    Q_ENUM(Prop)
    static constexpr int propCount = int(Prop::LowerMark) + 1;

    struct Control
    {
        QString name;
        QString text;
        QString caption;
        double value = 0, scaleTop = 0, upperMark = 0, lowerMark = 0;
        uint back = 0, fore = 0;
        int captionMode = 0;
        bool visible = true, enabled = true, checked = false, opaque = true;
        quint32 setMask = 0; // bit per Prop that has been set

        bool has(Prop prop) const { return setMask & (1u << int(prop)); }
    };
    using Handle = Control *;

    // A panel of the declared controls, every one visible and enabled until told otherwise.
    explicit ControlPanel(const QStringList &declared, QObject *parent = nullptr);

    // Called with the name of an undeclared control. Returns the handler it replaces.
    using MissHandler = void (*)(const QString &control);
    static MissHandler setMissHandler(MissHandler handler);

    // The control of that name.
    Handle handle(const QString &control);

    QVariant get(const QString &control, Prop prop) const;
    // Sets a property; returns true (and reports it) only when the value changed.
    bool set(const QString &control, Prop prop, const QVariant &value);
    bool set(Handle control, Prop prop, const QVariant &value);

    // Typed access by handle: the per-screen path.
    bool setText(Handle control, const QString &text);
    bool setBack(Handle control, Rgb colour);
    bool setFore(Handle control, Rgb colour);
    bool setVisible(Handle control, bool visible);
    bool setEnabled(Handle control, bool enabled);
    bool setNumber(Handle control, Prop prop, double value);
    static bool hasBack(Handle control, Rgb colour)
    {
        return control->has(Prop::Back) && control->back == pack(colour);
    }

    // The same by name.
    QString text(const QString &control) const;
    bool setText(const QString &control, const QString &text)
    {
        return setText(handle(control), text);
    }
    Rgb back(const QString &control) const { return toRgb(get(control, Prop::Back)); }
    bool setBack(const QString &control, Rgb colour) { return setBack(handle(control), colour); }
    Rgb fore(const QString &control) const { return toRgb(get(control, Prop::Fore)); }
    bool setFore(const QString &control, Rgb colour) { return setFore(handle(control), colour); }
    bool isVisible(const QString &control) const;
    bool setVisible(const QString &control, bool visible)
    {
        return setVisible(handle(control), visible);
    }
    bool isEnabled(const QString &control) const;
    bool setEnabled(const QString &control, bool enabled)
    {
        return setEnabled(handle(control), enabled);
    }
    bool isChecked(const QString &control) const { return get(control, Prop::Checked).toBool(); }
    bool setChecked(const QString &control, bool checked)
    {
        return set(control, Prop::Checked, checked);
    }
    bool hasBack(const QString &control, Rgb colour) const;

    // Asks the window to put the keyboard focus on a control.
    void focus(const QString &control) { emit focusRequested(control); }

    static uint pack(Rgb colour)
    {
        return uint((colour.red << 16) | (colour.green << 8) | colour.blue);
    }
    static QVariant fromRgb(Rgb colour) { return QVariant::fromValue(pack(colour)); }
    static Rgb toRgb(const QVariant &value);

    // Every control, for a window binding itself after the core has started.
    std::deque<Control> &all() { return m_storage; }
    static QVariant valueOf(const Control &control, Prop prop);

signals:
    // A property of a control changed; its new value is in the control.
    void changed(ControlPanel::Control *control, ControlPanel::Prop prop);
    void focusRequested(const QString &control);

private:
    const Control *find(const QString &control) const;
    void report(Handle control, Prop prop);

    std::deque<Control> m_storage; // stable addresses for handles
    QHash<QString, Control *> m_byName;
    // What a release build writes to when an undeclared name is used: never reported.
    Control m_undeclared;
};
