/*
 * Binds each control of a control panel to the widget or action with the same objectName under a
 * root window, and applies property changes to it. Change signals from the panel go to gather(),
 * which sets the property's bit in a per-control mask and queues the control once. The pacer later
 * runs applyGathered(), which empties that queue through apply(). target() finds and classifies
 * each control's object on first use and keeps the result, so later calls switch on its kind
 * without searching again. Names that match nothing are collected for missingControls().
 */
#include "PanelBinder.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QWidget>

#include <utility>

namespace {

// Reads the low 24 bits as 0xRRGGBB and ignores the top byte: 0x00FF8000 gives red 255, green 128,
// blue 0.
QColor toColor(uint rgb)
{
    return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

} // namespace

// The binder is a child of root, so it is deleted with the window; the pacer is given
// applyGathered() as the work it runs when asked.
PanelBinder::PanelBinder(ControlPanel &panel, QWidget *root)
    : QObject(root), m_panel(panel), m_root(root), m_pacer([this] { applyGathered(); })
{
    connect(&panel, &ControlPanel::changed, this, &PanelBinder::gather);
    connect(&panel, &ControlPanel::focusRequested, this, [this](const QString &control) {
        // Looked up once: the page display asks for the focus with every moved cursor.
        QObject *object = target(m_panel.handle(control)).object;
        // The cast gives null for actions and missing controls, so only widgets take the focus,
        // and only when they lack it.
        if (auto *widget = qobject_cast<QWidget *>(object); widget && !widget->hasFocus())
            widget->setFocus();
    });
}

void PanelBinder::applyAll()
{
    // Every property the control holds is applied directly, outside the gathered queue; masks
    // already gathered stay set and are applied again when the pacer runs.
    for (ControlPanel::Control &control : m_panel.all())
        for (int p = 0; p < ControlPanel::propCount; ++p)
            if (control.has(ControlPanel::Prop(p)))
                apply(&control, ControlPanel::Prop(p));
}

void PanelBinder::gather(ControlPanel::Control *control, ControlPanel::Prop prop)
{
    // operator[] creates an empty Target the first time a control is seen, so its mask is 0 and
    // the control gets queued.
    Target &t = m_targets[control];
    // A control joins m_dirty only while its mask is empty, so it is listed once however many
    // properties change before the next run.
    if (t.dirty == 0)
        m_dirty.append(control);
    // The mask is 32 bits wide, so every Prop index must stay below 32.
    t.dirty |= 1u << int(prop);
    m_pacer.request();
}

void PanelBinder::flush()
{
    // Runs the pending work at once; with an empty queue nothing is applied and no frame is
    // counted.
    m_pacer.runNow();
}

void PanelBinder::applyGathered()
{
    // The list is taken out and emptied first, so the loop runs over a copy that gather() cannot
    // alter while widgets are being updated.
    const QList<ControlPanel::Control *> dirty = std::exchange(m_dirty, {});
    // Counts only the runs that had something to apply.
    m_framesRendered += !dirty.isEmpty();
    for (ControlPanel::Control *control : dirty) {
        // Clearing the mask lets gather() queue the control again when new changes arrive.
        const quint32 props = std::exchange(m_targets[control].dirty, 0);
        bool coloursDone = false;
        for (int p = 0; p < ControlPanel::propCount; ++p) {
            if (!(props & (1u << p)))
                continue;
            const auto prop = ControlPanel::Prop(p);
            const bool colour = prop == ControlPanel::Prop::Back ||
                                prop == ControlPanel::Prop::Fore ||
                                prop == ControlPanel::Prop::Opaque;
            // applyColours() reads Back, Fore and Opaque from the control together, so the first
            // of them that is set repaints the whole palette and the others are skipped.
            if (colour && coloursDone)
                continue; // one palette for all three
            coloursDone = coloursDone || colour;
            apply(control, prop);
        }
    }
}

QStringList PanelBinder::missingControls() const
{
    // Sorted because QSet has no fixed order, which keeps the list the same from run to run.
    QStringList names = m_missing.values();
    names.sort();
    return names;
}

QObject *PanelBinder::find(const QString &control) const
{
    // The root itself can be a control, for example a window whose caption the core sets.
    if (m_root->objectName() == control)
        return m_root;
    if (QWidget *widget = m_root->findChild<QWidget *>(control))
        return widget;
    // findChild searches all descendants by objectName, and a widget is preferred over an action
    // with the same name.
    return m_root->findChild<QAction *>(control);
}

PanelBinder::Target &PanelBinder::target(const ControlPanel::Control *control)
{
    Target &t = m_targets[control];
    // The cached entry is reused while its object still exists (the QPointer becomes null on
    // deletion) or once the control was found missing; a deleted object is looked for again.
    if (t.kind != Kind::None && (t.object || t.kind == Kind::Other))
        return t;
    QObject *object = find(control->name);
    t.object = object;
    if (!object) {
        t.kind = Kind::Other; // looked for once; the window has no such control
        // A null object with Kind::Other makes apply() return early, and the check above stops any
        // further search.
        m_missing.insert(control->name);
    } else if (object == m_root && m_root->isWindow())
        t.kind = Kind::Window; // its text is the caption
    else if (qobject_cast<QLabel *>(object))
        t.kind = Kind::Label;
    else if (qobject_cast<QAbstractButton *>(object))
        t.kind = Kind::Button;
    else if (qobject_cast<QLineEdit *>(object))
        t.kind = Kind::LineEdit;
    else if (qobject_cast<QPlainTextEdit *>(object))
        t.kind = Kind::TextBox;
    else if (qobject_cast<QGroupBox *>(object))
        t.kind = Kind::GroupBox;
    else if (qobject_cast<QLCDNumber *>(object))
        t.kind = Kind::Number;
    else if (qobject_cast<QAction *>(object))
        t.kind = Kind::Action;
    else if (object->metaObject()->indexOfProperty("backColor") >= 0)
        t.kind = Kind::Component;
    else
        t.kind = Kind::Other;
    return t;
}

void PanelBinder::applyColours(QWidget *widget, const ControlPanel::Control &c, Kind kind)
{
    using Prop = ControlPanel::Prop;
    // Components of our own take colours as properties; standard widgets take a palette
    // (style sheets cost far more on every change).
    if (kind == Kind::Component) {
        // Components take only the background colour here; Fore and Opaque change nothing on them.
        if (c.has(Prop::Back))
            widget->setProperty("backColor", toColor(c.back));
        return;
    }
    // Starting from the widget's own palette keeps every role the control does not set.
    QPalette palette = widget->palette();
    if (c.has(Prop::Back)) {
        const QColor colour = toColor(c.back);
        // Window, Button and Base cover a plain widget's background, a button face and an edit
        // field.
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Button, colour);
        palette.setColor(QPalette::Base, colour);
    }
    if (c.has(Prop::Fore)) {
        const QColor colour = toColor(c.fore);
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::ButtonText, colour);
        palette.setColor(QPalette::Text, colour);
    }
    widget->setPalette(palette);
    // Opacity is applied only together with a background: with opaque false, the Window colour is
    // set but not painted, so the parent shows through.
    if (c.has(Prop::Back))
        widget->setAutoFillBackground(c.opaque);
}

void PanelBinder::apply(ControlPanel::Control *control, ControlPanel::Prop prop)
{
    // target() does the lookup on first use; a missing or deleted object ends the call here.
    Target &t = target(control);
    QObject *object = t.object;
    if (!object)
        return;
    // Every kind except Action came from find() as a QWidget or the root, so the kind alone
    // decides which cast holds.
    auto *widget = t.kind == Kind::Action ? nullptr : static_cast<QWidget *>(object);
    auto *action = t.kind == Kind::Action ? static_cast<QAction *>(object) : nullptr;
    using Prop = ControlPanel::Prop;
    switch (prop) {
    case Prop::Text:
        switch (t.kind) {
        case Kind::Label:
            static_cast<QLabel *>(object)->setText(control->text);
            break;
        case Kind::Button:
            static_cast<QAbstractButton *>(object)->setText(control->text);
            break;
        case Kind::LineEdit: {
            auto *edit = static_cast<QLineEdit *>(object);
            edit->setText(control->text);
            // A read-only line (a log's column titles) shows its start, as the lines under it.
            if (edit->isReadOnly())
                edit->setCursorPosition(0);
            break;
        }
        case Kind::TextBox: {
            // The core's texts break lines with CR LF; the box keeps one character a break.
            auto *box = static_cast<QPlainTextEdit *>(object);
            QString text = control->text;
            // "a\r\nb" becomes "a\nb", so the comparison with toPlainText() compares like with
            // like.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // The text is set only when it differs, so rewriting the same text leaves the user's
            // cursor and scroll position alone.
            if (box->toPlainText() != text) {
                box->setPlainText(text);
                box->moveCursor(QTextCursor::End); // the newest lines in view
            }
            break;
        }
        case Kind::Window:
            static_cast<QWidget *>(object)->setWindowTitle(control->text);
            break;
        case Kind::GroupBox:
            static_cast<QGroupBox *>(object)->setTitle(control->text);
            break;
        case Kind::Number:
            static_cast<QLCDNumber *>(object)->display(control->text);
            break;
        case Kind::Action:
            action->setText(control->text);
            break;
        default:
            // Any other object gets a "text" property; on an object that declares none,
            // QObject::setProperty creates a dynamic property that nothing displays.
            object->setProperty("text", control->text);
            break;
        }
        break;
    case Prop::Back:
    case Prop::Fore:
    case Prop::Opaque:
        // Actions have no palette, so colour changes are dropped for them.
        if (widget)
            applyColours(widget, *control, t.kind);
        break;
    case Prop::Visible:
        if (widget)
            widget->setVisible(control->visible);
        else
            action->setVisible(control->visible);
        break;
    case Prop::Enabled:
        if (widget)
            widget->setEnabled(control->enabled);
        else
            action->setEnabled(control->enabled);
        break;
    case Prop::Checked:
        if (action) {
            // An action becomes checkable the first time a checked state is written to it, so it
            // can show the state.
            action->setCheckable(true);
            action->setChecked(control->checked);
        } else if (t.kind == Kind::Button) {
            static_cast<QAbstractButton *>(object)->setChecked(control->checked);
        }
        break;
    case Prop::Value:
        if (t.kind != Kind::Number) // a numeric display shows the text it is given
            object->setProperty("value", control->value);
        break;
    case Prop::Caption:
        // Caption, caption mode, scale top and the marks are read only by components that declare
        // these properties; on other objects they become unused dynamic properties.
        object->setProperty("caption", control->caption);
        break;
    case Prop::CaptionMode:
        object->setProperty("captionMode", control->captionMode);
        break;
    case Prop::ScaleTop:
        object->setProperty("scaleTop", control->scaleTop);
        break;
    case Prop::UpperMark:
        object->setProperty("upperMark", control->upperMark);
        break;
    case Prop::LowerMark:
        object->setProperty("lowerMark", control->lowerMark);
        break;
    }
}
