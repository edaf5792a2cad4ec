/*
 * Writes a ControlPanel's property values onto the widgets and actions under a root widget,
 * matched by objectName. Each changed signal from the panel calls apply for one control property,
 * and applyAll replays every stored value the same way. Both go through find, which caches each
 * object it finds by name. Colour properties are rebuilt from all of a control's colour settings
 * together, so their order of arrival does not matter.
 */
#include "PanelBinder.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLCDNumber>
#include <QLineEdit>
#include <QWidget>

namespace {

QColor toColor(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace

// Parenting to the root ties the binder's lifetime to the window it renders.
PanelBinder::PanelBinder(ControlPanel &panel, QWidget *root)
    : QObject(root), m_panel(panel), m_root(root)
{
    connect(&panel, &ControlPanel::changed, this, &PanelBinder::apply);
    // A focus request for a name that is not a widget (an action, or nothing) is ignored.
    connect(&panel, &ControlPanel::focusRequested, this, [this](const QString &control) {
        if (auto *widget = qobject_cast<QWidget *>(find(control)))
            widget->setFocus();
    });
}

void PanelBinder::applyAll()
{
    // The panel holds control name to property to value; every pair goes through apply, as a
    // single change would.
    const auto &all = m_panel.all();
    for (auto control = all.cbegin(); control != all.cend(); ++control)
        for (auto prop = control->cbegin(); prop != control->cend(); ++prop)
            apply(control.key(), prop.key(), prop.value());
}

QObject *PanelBinder::find(const QString &control)
{
    // A cached entry that tests false (its object gone) falls through to a fresh search.
    auto it = m_cache.find(control);
    if (it != m_cache.end() && *it)
        return *it;
    // The root matches first, then the first QWidget child of that name, then the first QAction. A
    // name with no match is not cached, so each later call searches again.
    QObject *found = m_root->objectName() == control ? m_root : nullptr;
    if (!found)
        found = m_root->findChild<QWidget *>(control);
    if (!found)
        found = m_root->findChild<QAction *>(control);
    if (found)
        m_cache.insert(control, found);
    return found;
}

// Both colours are read from the panel whatever property changed, so a change of Back, Fore or
// Opaque redraws all of them.
void PanelBinder::applyColours(QWidget *widget, const QString &control)
{
    // Components of our own take colours as properties; standard widgets take a style sheet.
    const QVariant back = m_panel.get(control, ControlPanel::Prop::Back);
    const QVariant fore = m_panel.get(control, ControlPanel::Prop::Fore);
    // Widgets that declare backColor take only the background; Fore and Opaque are not applied to
    // them.
    if (widget->metaObject()->indexOfProperty("backColor") >= 0) {
        if (back.isValid())
            widget->setProperty("backColor", toColor(ControlPanel::toRgb(back)));
        return;
    }
    QString sheet;
    if (back.isValid())
        sheet += QStringLiteral("background-color: %1;").arg(toColor(ControlPanel::toRgb(back)).name());
    if (fore.isValid())
        sheet += QStringLiteral("color: %1;").arg(toColor(ControlPanel::toRgb(fore)).name());
    const QVariant opaque = m_panel.get(control, ControlPanel::Prop::Opaque);
    // A transparent control drops its background: back red, fore white and Opaque false give
    // "color: #ffffff;" alone.
    if (opaque.isValid() && !opaque.toBool())
        sheet = fore.isValid() ? QStringLiteral("color: %1;").arg(toColor(ControlPanel::toRgb(fore)).name())
                               : QString();
    // The "#name" selector keeps the sheet on this widget and out of its children; an empty sheet
    // clears any earlier one.
    const QString selector = QStringLiteral("#%1 { %2 }").arg(control, sheet);
    widget->setStyleSheet(sheet.isEmpty() ? QString() : selector);
}

void PanelBinder::apply(const QString &control, ControlPanel::Prop prop, const QVariant &value)
{
    // Controls the window lacks are skipped without error.
    QObject *object = find(control);
    if (!object)
        return;
    auto *widget = qobject_cast<QWidget *>(object);
    auto *action = qobject_cast<QAction *>(object);
    using Prop = ControlPanel::Prop;
    switch (prop) {
    case Prop::Text:
        // The checks run in this order, so an object that is none of these widgets and no action
        // receives a "text" property.
        if (auto *label = qobject_cast<QLabel *>(object))
            label->setText(value.toString());
        else if (auto *button = qobject_cast<QAbstractButton *>(object))
            button->setText(value.toString());
        else if (auto *edit = qobject_cast<QLineEdit *>(object))
            edit->setText(value.toString());
        else if (auto *box = qobject_cast<QGroupBox *>(object))
            box->setTitle(value.toString());
        else if (auto *lcd = qobject_cast<QLCDNumber *>(object))
            lcd->display(value.toString());
        else if (action)
            action->setText(value.toString());
        else
            object->setProperty("text", value);
        break;
    // The changed value is not used here; applyColours reads the current colours from the panel.
    case Prop::Back:
    case Prop::Fore:
    case Prop::Opaque:
        if (widget)
            applyColours(widget, control);
        break;
    case Prop::Visible:
        if (widget)
            widget->setVisible(value.toBool());
        else if (action)
            action->setVisible(value.toBool());
        break;
    case Prop::Enabled:
        if (widget)
            widget->setEnabled(value.toBool());
        else if (action)
            action->setEnabled(value.toBool());
        break;
    case Prop::Checked:
        // An action ignores setChecked unless it is checkable, so it is made checkable first.
        if (action) {
            action->setCheckable(true);
            action->setChecked(value.toBool());
        } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
            button->setChecked(value.toBool());
        }
        break;
    // These go by property name; on an object that does not declare the property, setProperty adds
    // a dynamic property.
    case Prop::Value: object->setProperty("value", value); break;
    case Prop::Caption: object->setProperty("caption", value); break;
    case Prop::CaptionMode: object->setProperty("captionMode", value); break;
    case Prop::ScaleTop: object->setProperty("scaleTop", value); break;
    case Prop::UpperMark: object->setProperty("upperMark", value); break;
    case Prop::LowerMark: object->setProperty("lowerMark", value); break;
    }
}
