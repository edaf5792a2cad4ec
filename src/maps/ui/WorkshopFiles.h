#pragma once

#include <QString>

class MapWorkshop;
class Operator;
class WorkshopSources;

// The map workshop's files: the name the open map goes by and the file it came from or was
// last saved to; Open, Save and Save As with their dialogs; and the other map of a comparison
// as the tuner chooses it (a file, a backup, the ECU's last read).
class WorkshopFiles
{
public:
    struct Folders
    {
        QString backups;
        QString files;
    };

    // `sources` outlives the workshop.
    WorkshopFiles(MapWorkshop &workshop, Operator &op, const WorkshopSources &sources,
                  Folders folders);

    const QString &name() const { return m_name; }
    // A map text opened under `name`, from no file (yet).
    void opened(const QString &name);

    bool openFile(const QString &path);
    bool saveTo(const QString &path);
    void openDialog();
    // Save (to the map's file; the first time, to one the tuner names) or Save As.
    void saveDialog(bool askName);
    void compareDialog();

private:
    MapWorkshop &m_workshop;
    Operator &m_op;
    const WorkshopSources &m_sources;
    Folders m_folders;
    QString m_path;
    QString m_name;
};
