#include "AdapterDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

namespace {

// The by-id links, by the device behind each.
QHash<QString, QString> byIdLinks()
{
    QHash<QString, QString> links;
    const QDir folder(QString::fromLatin1(SystemAdapterDirectory::byIdFolder));
    for (const QFileInfo &link :
         folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString device = link.canonicalFilePath();
        if (!device.isEmpty())
            links.insert(device, link.absoluteFilePath());
    }
    return links;
}

QString folderOf(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

} // namespace

QList<AdapterInfo> SystemAdapterDirectory::present() const
{
    const QHash<QString, QString> links = byIdLinks();
    QList<AdapterInfo> devices;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        AdapterInfo info;
        info.path = port.systemLocation();
        info.device = QFileInfo(info.path).canonicalFilePath();
        if (!info.present())
            continue; // listed, but its device file is gone (or not made yet)
        info.serialNumber = port.serialNumber();
        if (port.hasVendorIdentifier() && port.hasProductIdentifier()) {
            info.vendorId = port.vendorIdentifier();
            info.productId = port.productIdentifier();
        }
        info.byIdPath = links.value(info.device);
        devices.append(info);
    }
    return devices;
}

AdapterInfo SystemAdapterDirectory::describe(const QString &path,
                                             const QList<AdapterInfo> &present) const
{
    const QString device = QFileInfo(path).canonicalFilePath();
    if (!device.isEmpty()) {
        for (AdapterInfo info : present) {
            if (info.device == device) {
                info.path = path;
                return info;
            }
        }
    }
    AdapterInfo info;
    info.path = path;
    info.device = device;
    return info;
}

QStringList SystemAdapterDirectory::folders(const AdapterIdentity &identity) const
{
    // New device files appear in /dev, their by-id links after them; a link named in the
    // settings (or by the virtual ECU) lives in a folder of its own.
    QStringList folders{QStringLiteral("/dev"), QStringLiteral("/dev/serial"),
                        QString::fromLatin1(byIdFolder)};
    for (const QString &folder : {folderOf(identity.path()), folderOf(identity.byIdPath())})
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    return folders;
}
