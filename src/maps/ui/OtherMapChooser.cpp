/*
 * Asks the tuner where the map to compare with comes from, then returns that map's text and the
 * name the status line uses. There are three sources: a file from the open dialog, a backup picked
 * from the backup folder's .QVM files, or the map last read from the ECU. Cancelling at any step
 * returns nothing and leaves `problem` alone; fail fills `problem` only when the chosen source has
 * nothing to give.
 */
#include "OtherMapChooser.h"

#include "common/Operator.h"
#include "common/TextCodec.h"
#include "maps/WorkshopSources.h"

#include <QDir>
#include <QFileInfo>

namespace OtherMapChooser {

std::optional<Chosen> choose(Operator &op, const Places &places, QString *problem)
{
    // `problem` may be null; the reason is then simply dropped.
    const auto fail = [problem](const QString &why) -> std::optional<Chosen> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const std::optional<int> source = op.chooseItem(
        QStringLiteral("Compare with:"),
        {QStringLiteral("A map file..."), QStringLiteral("A backup made before a burn..."),
         QStringLiteral("The E.C.U.'s map as last read")},
        QStringLiteral("Compare"));
    if (!source)
        return std::nullopt;
    QString path;
    if (*source == 0) {
        path =
            op.openFileName(QStringLiteral("Compare with"), places.fileFolder, places.fileFilter);
    } else if (*source == 1) {
        const QStringList names =
            QDir(places.backupFolder)
                .entryList({QStringLiteral("*.QVM")}, QDir::Files, QDir::Name | QDir::Reversed);
        if (names.isEmpty())
            return fail(QStringLiteral("There is no backup yet in %1.")
                            .arg(QDir::toNativeSeparators(places.backupFolder)));
        const std::optional<int> chosen = op.chooseItem(QStringLiteral("Backups, newest first:"),
                                                        names, QStringLiteral("Compare"));
        if (!chosen)
            return std::nullopt;
        // value() gives an empty name for an index out of range.
        path = QDir(places.backupFolder).filePath(names.value(*chosen));
    } else {
        const QString text = places.ecu.lastReadMap();
        if (text.isEmpty())
            return fail(QStringLiteral("The E.C.U.'s map has not been read in this run: read it "
                                       "in the maps window first."));
        // The ECU's map is already text, so it skips reading a file.
        return Chosen{text, QStringLiteral("the E.C.U.'s map")};
    }
    // An empty path means the file dialog was cancelled, so it is a silent return.
    if (path.isEmpty())
        return std::nullopt;
    QString text, error;
    if (!TextCodec::readFile(path, text, &error))
        return fail(
            QStringLiteral("%1 cannot be read: %2.").arg(QDir::toNativeSeparators(path), error));
    return Chosen{text, QFileInfo(path).fileName()};
}

} // namespace OtherMapChooser
