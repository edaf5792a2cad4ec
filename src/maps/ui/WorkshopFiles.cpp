/*
 * Opens, saves and compares map files for the workshop, and keeps the path the open map last came
 * from or went to and the name it is shown under. openDialog and saveDialog get a path from the
 * operator through Operator and pass it to openFile or saveTo. Those read or write the text with
 * TextCodec and report any failure through the workshop's say(..., true). The path is recorded
 * only after its file was read and taken by the workshop, or fully written. compareDialog passes
 * the folders, filter and sources to OtherMapChooser and gives what it returns to the workshop.
 */
#include "WorkshopFiles.h"

#include "common/Operator.h"
#include "common/TextCodec.h"
#include "MapWorkshop.h"
#include "OtherMapChooser.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString mapFilter = QStringLiteral("Map files (*.QVM)");

} // namespace

WorkshopFiles::WorkshopFiles(MapWorkshop &workshop, Operator &op, const WorkshopSources &sources,
                             Folders folders)
    : m_workshop(workshop), m_op(op), m_sources(sources), m_folders(std::move(folders))
{
}

void WorkshopFiles::opened(const QString &name)
{
    m_name = name;
    // With the path cleared, the next plain Save asks for a file name, because saveDialog asks
    // whenever m_path is empty.
    m_path.clear();
}

bool WorkshopFiles::openFile(const QString &path)
{
    QString text, error;
    if (!TextCodec::readFile(path, text, &error)) {
        m_workshop.say(
            QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), error),
            true);
        return false;
    }
    // When the workshop refuses the text, m_path keeps its earlier value.
    if (!m_workshop.openText(text, QFileInfo(path).fileName()))
        return false;
    m_path = path;
    return true;
}

bool WorkshopFiles::saveTo(const QString &path)
{
    const MapDocument *document = m_workshop.document();
    if (!document)
        return false;
    QString error;
    if (!TextCodec::writeFile(path, document->text(), &error)) {
        m_workshop.say(
            QStringLiteral("The map could not be saved to %1: %2. The file there is unchanged.")
                .arg(QDir::toNativeSeparators(path), error),
            true);
        return false;
    }
    m_path = path;
    m_name = QFileInfo(path).fileName();
    // The undo stack is marked clean only once the write has succeeded, so after a failed save the
    // map still counts as changed.
    m_workshop.undoStack().setClean();
    m_workshop.updateCaption();
    m_workshop.say(QStringLiteral("Saved to %1.").arg(QDir::toNativeSeparators(path)));
    return true;
}

void WorkshopFiles::openDialog()
{
    if (!m_workshop.mayReplace())
        return;
    const QString path = m_op.openFileName(QStringLiteral("Open Map"), m_folders.files, mapFilter);
    if (!path.isEmpty())
        openFile(path);
}

void WorkshopFiles::saveDialog(bool askName)
{
    if (!m_workshop.document()) {
        m_workshop.say(QStringLiteral("Open a map first: there is nothing to save."), true);
        return;
    }
    QString path = m_path;
    // A plain Save (askName false) with a known path shows no dialog. An empty path from the
    // dialog writes nothing.
    if (askName || path.isEmpty())
        path = m_op.saveFileName(QStringLiteral("Save Map"), m_folders.files, mapFilter);
    if (!path.isEmpty())
        saveTo(path);
}

void WorkshopFiles::compareDialog()
{
    if (!m_workshop.document()) {
        m_workshop.say(QStringLiteral("Open a map first."), true);
        return;
    }
    QString problem;
    const std::optional<OtherMapChooser::Chosen> other = OtherMapChooser::choose(
        m_op, {m_folders.files, mapFilter, m_folders.backups, m_sources}, &problem);
    // When nothing was chosen and `problem` is still empty, nothing is said.
    if (other)
        m_workshop.compareWith(other->text, other->name);
    else if (!problem.isEmpty())
        m_workshop.say(problem, true);
}
