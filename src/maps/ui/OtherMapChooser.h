#pragma once

#include <QString>

#include <optional>

class Operator;
class WorkshopSources;

// Where the map to compare with comes from, as the tuner chooses it: a map file, a backup made
// before a burn (newest first), or the ECU's map as last read in this run.
namespace OtherMapChooser {

struct Places
{
    QString fileFolder;
    QString fileFilter;
    QString backupFolder;
    const WorkshopSources &ecu; // the ECU's last read
};

struct Chosen
{
    QString text;
    QString name; // as the status line names it
};

// The other map's text; nothing when the tuner cancels, or (with `problem` saying why) when
// there is none to take.
std::optional<Chosen> choose(Operator &op, const Places &places, QString *problem);

} // namespace OtherMapChooser
