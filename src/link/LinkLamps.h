#pragma once

#include <QObject>

// The link's two lamps on the terminal's main screen: the send lamp (red when a key code went
// out, green again at the status tick) and the receive lamp (green and red in turn with every
// screen). The map transfer's identity request toggles them too. Both start green; a view
// paints them.
class LinkLamps : public QObject
{
    Q_OBJECT
public:
    enum class Lamp { Send, Receive };
    Q_ENUM(Lamp)

    using QObject::QObject;

    bool red(Lamp lamp) const { return m_red[int(lamp)]; }
    void set(Lamp lamp, bool red);
    void toggle(Lamp lamp) { set(lamp, !red(lamp)); }

signals:
    void changed(LinkLamps::Lamp lamp, bool red);

private:
    bool m_red[2] = {false, false};
};
