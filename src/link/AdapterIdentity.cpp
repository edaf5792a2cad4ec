/*
 * Takes and applies the identity of a session's serial adapter. take picks the strongest kind the
 * device offers: a serial number together with USB ids, else a by-id link, else the path. It then
 * records the first other device present that indistinguishable cannot tell apart as the
 * ambiguity. matches and findIn later pick the adapter out of a fresh device list, counting a
 * device listed under several names once.
 */
#include "AdapterIdentity.h"

#include "SerialDevices.h"

AdapterIdentity AdapterIdentity::take(const AdapterInfo &own, const QList<AdapterInfo> &present)
{
    AdapterIdentity identity;
    identity.m_path = own.path;
    identity.m_vendorId = own.vendorId;
    identity.m_productId = own.productId;
    identity.m_byIdPath = own.byIdPath;
    // A serial number counts only when the vendor and product ids are known too.
    if (!own.serialNumber.isEmpty() && own.hasUsbIds()) {
        identity.m_kind = Kind::SerialNumber;
        identity.m_serialNumber = own.serialNumber;
    } else {
        identity.m_kind = own.byIdPath.isEmpty() ? Kind::Path : Kind::ById;
    }
    for (const AdapterInfo &other : present) {
        // Absent devices are skipped, and so is the session's own device file, even when it is
        // listed under another name such as a link.
        if (!other.present() || other.device == own.device ||
            !identity.indistinguishable(own, other))
            continue;
        switch (identity.m_kind) {
        case Kind::SerialNumber:
            identity.m_ambiguity = QStringLiteral("%1 and %2 are adapters with the same serial "
                                                  "number (%3)")
                                       .arg(own.path, other.path, own.serialNumber);
            break;
        case Kind::ById:
            identity.m_ambiguity = QStringLiteral("%1 and %2 are adapters of the same model "
                                                  "without a serial number, and no by-id name "
                                                  "tells them apart")
                                       .arg(own.path, other.path);
            break;
        case Kind::Path:
        case Kind::None:
            identity.m_ambiguity = QStringLiteral("%1 and %2 are adapters of the same model "
                                                  "without a serial number or a by-id name")
                                       .arg(own.path, other.path);
            break;
        }
        // Only the first indistinguishable device is reported.
        break;
    }
    return identity;
}

bool AdapterIdentity::sameUsbIds(const AdapterInfo &device) const
{
    return device.vendorId == m_vendorId && device.productId == m_productId;
}

bool AdapterIdentity::indistinguishable(const AdapterInfo &own, const AdapterInfo &other) const
{
    const bool usbIds = own.hasUsbIds();
    switch (m_kind) {
    case Kind::SerialNumber:
        // The ports of one adapter share its serial number; their by-id names differ.
        return other.serialNumber == m_serialNumber && sameUsbIds(other) &&
               (m_byIdPath.isEmpty() || other.byIdPath.isEmpty() || other.byIdPath == m_byIdPath);
    case Kind::ById:
        // Two adapters of one model without a serial number get the same by-id name, and the
        // link points at one of them: the other has none of its own.
        return other.byIdPath == m_byIdPath ||
               (usbIds && sameUsbIds(other) && other.serialNumber.isEmpty() &&
                other.byIdPath.isEmpty());
    case Kind::Path:
        // Without USB ids of its own, a path identity is never ambiguous.
        return usbIds && sameUsbIds(other) && other.serialNumber.isEmpty();
    case Kind::None:
        break;
    }
    return false;
}

QString AdapterIdentity::describe() const
{
    switch (m_kind) {
    case Kind::SerialNumber:
        return SerialDevices::usbIds(m_vendorId, m_productId) + QStringLiteral(" serial ") +
               m_serialNumber;
    case Kind::ById:
        return m_byIdPath;
    case Kind::Path:
    case Kind::None:
        break;
    }
    // The Path and None kinds describe themselves by the name the session opened.
    return m_path;
}

bool AdapterIdentity::matches(const AdapterInfo &device) const
{
    if (!device.present())
        return false;
    // Known USB ids must match; a device the system reports without ids then fails, since its -1
    // differs from the stored ids.
    if (m_vendorId >= 0 && m_productId >= 0 && !sameUsbIds(device))
        return false; // another model, or one the system has not described yet
    switch (m_kind) {
    case Kind::SerialNumber:
        // When the identity has no by-id name, the serial number alone decides.
        return device.serialNumber == m_serialNumber &&
               (m_byIdPath.isEmpty() || device.byIdPath == m_byIdPath);
    case Kind::ById:
        return device.byIdPath == m_byIdPath;
    case Kind::Path:
        return device.path == m_path;
    case Kind::None:
        break;
    }
    return false;
}

AdapterIdentity::Search AdapterIdentity::findIn(const QList<AdapterInfo> &present) const
{
    // One device may be listed under several names (its own and a link): it counts once, by
    // the name the session used when that is one of them.
    QList<AdapterInfo> found;
    for (const AdapterInfo &device : present) {
        if (!matches(device))
            continue;
        // Duplicates are found by the resolved device file. When the session's own name appears
        // among them, it replaces the first entry found, so the session reconnects by the name it
        // used.
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const AdapterInfo &f) { return f.device == device.device; });
        if (same == found.end())
            found.append(device);
        else if (device.path == m_path)
            *same = device;
    }
    Search search;
    // With several matches, no path is chosen, and the ambiguity names the first two.
    if (found.size() > 1)
        search.ambiguity = QStringLiteral("%1 and %2 both match the adapter (%3)")
                               .arg(found.at(0).path, found.at(1).path, describe());
    else if (found.size() == 1)
        search.path = found.first().path;
    return search;
}
