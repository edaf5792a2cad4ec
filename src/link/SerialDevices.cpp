/*
 * Lists the serial devices present now and maps a Com number to the device path it opens. resolve
 * takes the environment override first, then the per-user binding, then the platform's default.
 * bind writes or removes the binding that binding reads back, and both use the same settings key.
 * describe(path) looks a path up among the enumerated ports; a path that is not enumerated counts
 * as present only if it exists on disk.
 */
#include "SerialDevices.h"

#include "common/UserSettings.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSettings>

namespace SerialDevices {

namespace {

QString settingsKey(int port)
{
    // Port 3 gives "Ports/Com3"; bind and binding both go through this key.
    return QStringLiteral("Ports/Com%1").arg(port);
}

QString describe(const QSerialPortInfo &info)
{
    QStringList parts;
    // A manufacturer that repeats the description is added only once, and empty parts are skipped.
    for (const QString &part : {info.description(), info.manufacturer()})
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    if (!info.serialNumber().isEmpty())
        parts << QStringLiteral("serial ") + info.serialNumber();
    // The USB ids are added only when both of them are known.
    if (info.hasVendorIdentifier() && info.hasProductIdentifier())
        parts << usbIds(info.vendorIdentifier(), info.productIdentifier());
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString usbIds(int vendorId, int productId)
{
    // Each id is written as four lowercase hex digits, padded with zeros: 1027 and 24577 give "USB
    // 0403:6001".
    return QStringLiteral("USB %1:%2")
        .arg(vendorId, 4, 16, QLatin1Char('0'))
        .arg(productId, 4, 16, QLatin1Char('0'));
}

QList<Device> present()
{
    QList<Device> devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices.append({info.systemLocation(), describe(info), true});
    return devices;
}

Device describe(const QString &path)
{
    for (const Device &device : present())
        if (device.path == path)
            return device;
    // Not enumerated (a pseudo-terminal, a device that is unplugged): present if it exists.
    return {path, QString(), QFileInfo::exists(path)};
}

QString environmentVariable(int port)
{
    return QStringLiteral("QUORVANTA_COM%1").arg(port);
}

QString environmentOverride(int port)
{
    return qEnvironmentVariable(environmentVariable(port).toLatin1().constData());
}

QString binding(int port)
{
    return openUserSettings()->value(settingsKey(port)).toString();
}

void bind(int port, const QString &path)
{
    const auto settings = openUserSettings();
    // An empty path removes the key, so resolve falls back to the platform's default again.
    if (path.isEmpty())
        settings->remove(settingsKey(port));
    else
        settings->setValue(settingsKey(port), path);
}

QString platformDefault(int port)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    // Com numbers start at 1 and ttyS numbers at 0, so Com 1 gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
#endif
}

QString resolve(int port)
{
    const QString fromEnvironment = environmentOverride(port);
    // A variable that is set but empty counts as unset.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString bound = binding(port);
    return bound.isEmpty() ? platformDefault(port) : bound;
}

} // namespace SerialDevices
