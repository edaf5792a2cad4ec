#pragma once

#include "link/AdapterDirectory.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

// Identities for devices that have none of their own (pseudo-terminals, in-memory lines): a
// table from a name to what a USB adapter would report under it. A name that is a file (a
// link to a pseudo-terminal) is present while the file exists; any other name while the test
// says so.
class TableAdapterDirectory : public AdapterDirectory
{
public:
    void add(const QString &path, const QString &serial, int vendorId, int productId,
             const QString &byId = {})
    {
        AdapterInfo info;
        info.path = path;
        info.serialNumber = serial;
        info.vendorId = vendorId;
        info.productId = productId;
        info.byIdPath = byId;
        m_table.insert(path, info);
    }
    void setPresent(const QString &path, bool present)
    {
        if (present)
            m_present.insert(path);
        else
            m_present.remove(path);
    }
    // The folders a watch is told to watch.
    QStringList watched;

    QList<AdapterInfo> present() const override
    {
        QList<AdapterInfo> devices;
        for (const QString &path : m_table.keys())
            if (const AdapterInfo info = describe(path); info.present())
                devices << info;
        return devices;
    }
    AdapterInfo describe(const QString &path, const QList<AdapterInfo> &) const override
    {
        return describe(path);
    }
    AdapterInfo describe(const QString &path) const
    {
        AdapterInfo info = m_table.value(path);
        info.path = path;
        if (m_present.contains(path))
            info.device = path;
        else
            info.device = QFileInfo(path).canonicalFilePath();
        return info;
    }
    QStringList folders(const AdapterIdentity &) const override { return watched; }

private:
    QMap<QString, AdapterInfo> m_table;
    QSet<QString> m_present;
};
