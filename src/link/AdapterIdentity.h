#pragma once

#include <QList>
#include <QString>

// What the system says of one serial device: the name it is opened by, the device behind that
// name, and what the USB adapter reports of itself.
struct AdapterInfo
{
    QString path;         // the name it is opened by: /dev/ttyUSB0, or a link to it
    QString device;       // the device file behind the name (links resolved); empty: absent
    QString serialNumber; // the adapter's USB serial number; empty when it reports none
    int vendorId = -1;    // USB vendor and product; -1 when not known
    int productId = -1;
    QString byIdPath; // the /dev/serial/by-id link to it, empty when there is none

    bool present() const { return !device.isEmpty(); }
    bool hasUsbIds() const { return vendorId >= 0 && productId >= 0; }
};

// What tells the adapter of a session from every other serial device, taken when the session
// connects: its USB serial number with vendor and product (and, for an adapter with several
// ports, the by-id name of the port); else the by-id name behind the device; else the device's
// name itself. A device that does not match is never the session's adapter, whatever its name.
// When another device present cannot be told from it, the identity says why, and a session
// does not reconnect on it.
class AdapterIdentity
{
public:
    enum class Kind { None, SerialNumber, ById, Path };

    // The identity of `own` (the device the session opened), among the devices present.
    static AdapterIdentity take(const AdapterInfo &own, const QList<AdapterInfo> &present);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::None; }
    // The name the session opened the device by.
    QString path() const { return m_path; }
    QString byIdPath() const { return m_byIdPath; }
    // Why this adapter cannot be told from another one present when it was taken; empty when
    // it can.
    QString ambiguity() const { return m_ambiguity; }
    // "USB 0403:6001 serial A50285BI", a by-id name or the device's name.
    QString describe() const;

    bool matches(const AdapterInfo &device) const;

    // The device with this identity among those present: its name, or nothing when none is
    // there; `ambiguity` says why none is chosen when more than one match.
    struct Search
    {
        QString path;
        QString ambiguity;
    };
    Search findIn(const QList<AdapterInfo> &present) const;

private:
    bool sameUsbIds(const AdapterInfo &device) const;
    // A device present that this identity cannot be told from (`own` excluded).
    bool indistinguishable(const AdapterInfo &own, const AdapterInfo &other) const;

    Kind m_kind = Kind::None;
    QString m_path;
    QString m_serialNumber;
    int m_vendorId = -1;
    int m_productId = -1;
    QString m_byIdPath;
    QString m_ambiguity;
};
