#include "ControlPanel.h"

QVariant ControlPanel::get(const QString &control, Prop prop) const
{
    const auto it = m_controls.constFind(control);
    if (it == m_controls.constEnd())
        return {};
    return it->value(prop);
}

bool ControlPanel::set(const QString &control, Prop prop, const QVariant &value)
{
    QHash<Prop, QVariant> &props = m_controls[control];
    auto it = props.find(prop);
    if (it != props.end() && *it == value)
        return false;
    props.insert(prop, value);
    emit changed(control, prop, value);
    return true;
}

bool ControlPanel::isVisible(const QString &control) const
{
    const QVariant v = get(control, Prop::Visible);
    return !v.isValid() || v.toBool();
}

bool ControlPanel::isEnabled(const QString &control) const
{
    const QVariant v = get(control, Prop::Enabled);
    return !v.isValid() || v.toBool();
}

bool ControlPanel::hasBack(const QString &control, Rgb colour) const
{
    const QVariant v = get(control, Prop::Back);
    return v.isValid() && toRgb(v) == colour;
}

QVariant ControlPanel::fromRgb(Rgb colour)
{
    return QVariant::fromValue(uint((colour.red << 16) | (colour.green << 8) | colour.blue));
}

Rgb ControlPanel::toRgb(const QVariant &value)
{
    const uint v = value.toUInt();
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}
