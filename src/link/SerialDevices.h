#pragma once

#include <QList>
#include <QString>

// The serial devices of this computer and the devices the "Com N" numbers stand for. A Com
// number is bound to a device by the per-user setting Ports/ComN; the environment variable
// QUORVANTA_COMN, when set, takes precedence over the binding.
namespace SerialDevices {

struct Device
{
    QString path;        // /dev/ttyUSB0, COM3, ...
    QString description; // what the system says of it: product, maker, serial number, USB ids
    bool present = true;
};

// The serial devices present now.
QList<Device> present();
// "USB 0403:6001": a USB vendor and product as the system writes them.
QString usbIds(int vendorId, int productId);
// A device by its path: as present() lists it, or marked as not present.
Device describe(const QString &path);

QString environmentOverride(int port);
QString environmentVariable(int port);
// The device Ports/ComN names, or nothing.
QString binding(int port);
void bind(int port, const QString &path);
// The platform's own device for a Com number (COMN on Windows, /dev/ttyS(N-1) elsewhere).
QString platformDefault(int port);
// The device "Com N" opens: the environment, the binding, the platform's default.
QString resolve(int port);

} // namespace SerialDevices
