#pragma once

// Reconnecting after a lost line, in the core: what tells one adapter from every other device,
// and the session's wait on an in-memory line whose devices get their identities from a table,
// the watch's looks run by hand (tst_reconnect.cpp); and a seeded campaign of unplugs, other
// devices, transfers and keys that checks the rules over many schedules
// (tst_reconnectcampaign.cpp).
#include "common/ScriptedOperator.h"
#include "link/AdapterWatch.h"
#include "link/LinkSession.h"
#include "link/MemorySerialLine.h"
#include "support/Screens.h"
#include "support/TableAdapterDirectory.h"

#include <QtTest>

Q_DECLARE_METATYPE(AdapterInfo)

namespace ReconnectFixture {

inline constexpr int ftdi = 0x0403, ft232 = 0x6001, prolific = 0x067b, pl2303 = 0x2303;

inline AdapterInfo device(const QString &path, const QString &serial = {}, int vendor = -1,
                          int product = -1, const QString &byId = {}, const QString &file = {})
{
    return {path, file.isEmpty() ? path : file, serial, vendor, product, byId};
}

inline const QString byIdA = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
inline const QString byIdA2 = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT2232_A1-if01-port0");
inline const QString byIdP = QStringLiteral("/dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0");

// The in-memory line opens only the names the table says are present, and keeps which.
class TableLine : public MemorySerialLine
{
public:
    explicit TableLine(TableAdapterDirectory &table) : m_table(table) {}
    QStringList opened;
    QStringList busy; // present, but another program holds them

protected:
    bool openDevice() override
    {
        if (!m_table.describe(devicePath()).present())
            return false;
        if (busy.contains(devicePath())) {
            setOpenFailure(OpenFailure::Busy);
            return false;
        }
        opened << devicePath();
        return MemorySerialLine::openDevice();
    }

private:
    TableAdapterDirectory &m_table;
};

// A session on the table's line, its adapter "(memory)" with serial number A1.
struct Session
{
    TableAdapterDirectory table;
    TableLine line{table};
    ScriptedOperator op;
    LinkSession session{line, op};
    bool veto = false;
    int returns = 0;

    explicit Session(bool on, int timeoutSeconds = 60)
    {
        table.add(QStringLiteral("(memory)"), QStringLiteral("A1"), ftdi, ft232);
        table.setPresent(QStringLiteral("(memory)"), true);
        session.adapterWatch().setDirectory(&table);
        session.setReconnectChoice({on, timeoutSeconds});
        session.setReconnectVeto([this] { return veto; });
        QObject::connect(&session, &LinkSession::reconnected, [this] { ++returns; });
    }
    void connect()
    {
        session.connectLink();
        line.feed(movingScreen(1));
    }
    // The adapter is pulled: its name goes, then the line fails.
    void unplug()
    {
        table.setPresent(line.devicePath(), false);
        line.failDevice(QStringLiteral("Resource error"));
    }
    void plug(const QString &path, const QString &serial)
    {
        table.add(path, serial, ftdi, ft232);
        table.setPresent(path, true);
        session.adapterWatch().look();
    }
    QStringList boxes()
    {
        QCoreApplication::processEvents(); // boxes show once the handler has returned
        QStringList texts;
        for (const auto &m : op.messages())
            texts << m.text;
        return texts;
    }
};

} // namespace ReconnectFixture

class ReconnectTest : public QObject
{
    Q_OBJECT
private slots:
    void identities_data();
    void identities();
    void theSessionWaits_data();
    void theSessionWaits();
    void campaign_data();
    void campaign();
};
