#include "ControlPanel.h"

#include <QtGlobal>

#include <utility>

namespace {

// Uses the same bit layout as Control::has, so report and has agree on which Prop a bit stands
// for.
constexpr quint32 bit(ControlPanel::Prop prop)
{
    return 1u << int(prop);
}

void failOnMiss(const QString &control)
{
#if defined(QT_DEBUG) || defined(QUORVANTA_STRICT_PANELS)
    // qFatal ends the process, so in debug or strict builds the first undeclared name stops the
    // run.
    qFatal("ControlPanel: no control named \"%s\" is declared", qUtf8Printable(control));
#else
    qWarning("ControlPanel: no control named \"%s\" is declared", qUtf8Printable(control));
#endif
}

// One handler serves every panel in the process and is swapped by setMissHandler.
ControlPanel::MissHandler missHandler = failOnMiss;

} // namespace

ControlPanel::ControlPanel(const QStringList &declared, QObject *parent) : QObject(parent)
{
    for (const QString &name : declared) {
        if (m_byName.contains(name))
            continue; // arrays may repeat a name given on its own
        // push_back on a deque never moves existing elements, so the pointers stored in m_byName
        // stay valid as more controls are added. A repeated name keeps its first record.
        m_storage.push_back(Control{});
        m_storage.back().name = name;
        m_byName.insert(name, &m_storage.back());
    }
}

ControlPanel::MissHandler ControlPanel::setMissHandler(MissHandler handler)
{
    // A null handler puts failOnMiss back, so there is always a handler to call. The handler being
    // replaced is returned so a caller can restore it.
    return std::exchange(missHandler, handler ? handler : failOnMiss);
}

ControlPanel::Handle ControlPanel::handle(const QString &control)
{
    if (Control *found = m_byName.value(control, nullptr))
        return found;
    // If the handler returns, the write goes to m_undeclared, which report never announces.
    missHandler(control);
    // A fresh stand-in each time: one miss's state never judges another's write.
    m_undeclared = Control{};
    m_undeclared.name = control;
    return &m_undeclared;
}

const ControlPanel::Control *ControlPanel::find(const QString &control) const
{
    const Control *found = m_byName.value(control, nullptr);
    // Unlike handle, a read miss gives null, and each reader answers an empty, false or invalid
    // value.
    if (!found)
        missHandler(control);
    return found;
}

QVariant ControlPanel::valueOf(const Control &c, Prop prop)
{
    // A property never set answers an invalid QVariant even though its field holds a default. On a
    // fresh control, get(name, Visible) is therefore invalid while isVisible still answers true.
    if (!c.has(prop))
        return {};
    switch (prop) {
    case Prop::Text:
        return c.text;
    case Prop::Back:
        return QVariant::fromValue(c.back);
    case Prop::Fore:
        return QVariant::fromValue(c.fore);
    case Prop::Visible:
        return c.visible;
    case Prop::Enabled:
        return c.enabled;
    case Prop::Checked:
        return c.checked;
    case Prop::Value:
        return c.value;
    case Prop::Caption:
        return c.caption;
    case Prop::CaptionMode:
        return c.captionMode;
    case Prop::Opaque:
        return c.opaque;
    case Prop::ScaleTop:
        return c.scaleTop;
    case Prop::UpperMark:
        return c.upperMark;
    case Prop::LowerMark:
        return c.lowerMark;
    }
    return {};
}

QVariant ControlPanel::get(const QString &control, Prop prop) const
{
    const Control *c = find(control);
    return c ? valueOf(*c, prop) : QVariant();
}

void ControlPanel::report(Handle control, Prop prop)
{
    control->setMask |= bit(prop);
    if (control != &m_undeclared)
        emit changed(control, prop);
}

bool ControlPanel::set(const QString &control, Prop prop, const QVariant &value)
{
    return set(handle(control), prop, value);
}

// Each case compares with the stored value only once the property has been set, so the first write
// always reports, even of a value equal to the field's default. For example, setVisible(true) on a
// fresh control returns true the first time and false after that.
bool ControlPanel::set(Handle c, Prop prop, const QVariant &value)
{
    switch (prop) {
    case Prop::Text:
        return setText(c, value.toString());
    case Prop::Back:
        return setBack(c, toRgb(value));
    case Prop::Fore:
        return setFore(c, toRgb(value));
    case Prop::Visible:
        return setVisible(c, value.toBool());
    case Prop::Enabled:
        return setEnabled(c, value.toBool());
    case Prop::Caption:
        if (c->has(prop) && c->caption == value.toString())
            return false;
        c->caption = value.toString();
        break;
    case Prop::Checked:
    case Prop::Opaque: {
        // Checked and Opaque share one path through a reference to the matching flag.
        bool &flag = prop == Prop::Checked ? c->checked : c->opaque;
        if (c->has(prop) && flag == value.toBool())
            return false;
        flag = value.toBool();
        break;
    }
    case Prop::CaptionMode:
        if (c->has(prop) && c->captionMode == value.toInt())
            return false;
        c->captionMode = value.toInt();
        break;
    case Prop::Value:
    case Prop::ScaleTop:
    case Prop::UpperMark:
    case Prop::LowerMark:
        return setNumber(c, prop, value.toDouble());
    }
    report(c, prop);
    return true;
}

bool ControlPanel::setText(Handle c, const QString &text)
{
    if (c->has(Prop::Text) && c->text == text)
        return false;
    c->text = text;
    report(c, Prop::Text);
    return true;
}

bool ControlPanel::setBack(Handle c, Rgb colour)
{
    const uint packed = pack(colour);
    if (c->has(Prop::Back) && c->back == packed)
        return false;
    c->back = packed;
    report(c, Prop::Back);
    return true;
}

bool ControlPanel::setFore(Handle c, Rgb colour)
{
    const uint packed = pack(colour);
    if (c->has(Prop::Fore) && c->fore == packed)
        return false;
    c->fore = packed;
    report(c, Prop::Fore);
    return true;
}

bool ControlPanel::setVisible(Handle c, bool visible)
{
    if (c->has(Prop::Visible) && c->visible == visible)
        return false;
    c->visible = visible;
    report(c, Prop::Visible);
    return true;
}

bool ControlPanel::setEnabled(Handle c, bool enabled)
{
    if (c->has(Prop::Enabled) && c->enabled == enabled)
        return false;
    c->enabled = enabled;
    report(c, Prop::Enabled);
    return true;
}

bool ControlPanel::setNumber(Handle c, Prop prop, double value)
{
    // Any prop other than the three named ones writes value, which is where Prop::Value lands.
    double *field = prop == Prop::ScaleTop    ? &c->scaleTop
                    : prop == Prop::UpperMark ? &c->upperMark
                    : prop == Prop::LowerMark ? &c->lowerMark
                                              : &c->value;
    if (c->has(prop) && *field == value)
        return false;
    *field = value;
    report(c, prop);
    return true;
}

QString ControlPanel::text(const QString &control) const
{
    const Control *c = find(control);
    return c ? c->text : QString();
}

bool ControlPanel::isVisible(const QString &control) const
{
    const Control *c = find(control);
    return c && c->visible;
}

bool ControlPanel::isEnabled(const QString &control) const
{
    const Control *c = find(control);
    return c && c->enabled;
}

bool ControlPanel::hasBack(const QString &control, Rgb colour) const
{
    const Control *c = find(control);
    // The const_cast only reaches the static overload that takes a Handle, and that overload reads
    // without writing.
    return c && hasBack(const_cast<Control *>(c), colour);
}

Rgb ControlPanel::toRgb(const QVariant &value)
{
    // Unpacks 0xRRGGBB, so 0xFF8000 gives {255, 128, 0}. An invalid QVariant converts to 0, so
    // back or fore of a control whose colour was never set answers black.
    const uint v = value.toUInt();
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}
