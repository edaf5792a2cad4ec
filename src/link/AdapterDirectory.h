#pragma once

#include "AdapterIdentity.h"

#include <QStringList>

// Where a session learns what identifies the serial devices: the system's own answer on a
// real machine (SystemAdapterDirectory), a table in tests, which gives pseudo-terminals the
// identities of USB adapters.
class AdapterDirectory
{
public:
    virtual ~AdapterDirectory() = default;
    // Every serial device present now, with what identifies it (the system's answer can take
    // tens of milliseconds: asked once a look).
    virtual QList<AdapterInfo> present() const = 0;
    // One name, present or not, among the devices `present` lists (a link the system does not
    // list among its serial devices is described by the device behind it).
    virtual AdapterInfo describe(const QString &path, const QList<AdapterInfo> &present) const = 0;
    // The folders in which a device with `identity` appears: a change in one of them is worth
    // a look.
    virtual QStringList folders(const AdapterIdentity &identity) const = 0;
};

// The system's serial devices (QSerialPortInfo) with the /dev/serial/by-id links to them.
class SystemAdapterDirectory : public AdapterDirectory
{
public:
    QList<AdapterInfo> present() const override;
    AdapterInfo describe(const QString &path, const QList<AdapterInfo> &present) const override;
    QStringList folders(const AdapterIdentity &identity) const override;

    static constexpr char byIdFolder[] = "/dev/serial/by-id";
};
