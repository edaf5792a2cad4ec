#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// What the map workshop asks of the running terminal, each time it needs it: the ECU's map as
// last read, the fuel map the ECU sent, and the fuel map's site labels as shown now.
class WorkshopSources
{
public:
    virtual ~WorkshopSources() = default;

    // The map text of the ECU's last read in this run, or an empty text.
    virtual QString lastReadMap() const = 0;
    // The fuel map the ECU sent for "T" in this session (its map block text), or an empty text.
    virtual QString sentFuelMap() const = 0;
    // The fuel map's RPM and load site labels as the table view shows them now (16 each).
    virtual std::pair<QStringList, QStringList> fuelSites() const = 0;
};
