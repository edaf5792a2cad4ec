/*
 * Holds the file side of the programmer windows: text maps, capture texts and the binary image,
 * read and written through TextCodec and Qt files. It also holds the window operations that use
 * these files through TransferContext. Text opens go through askAndRead, or the backup chooser,
 * and then showTextMap. showTextMap decides Ok, BadChecksum or Failed and enables Save and Burn to
 * match. Every read or write failure is reported by cancelled with the path and the reason.
 */
#include "MapFiles.h"

#include "common/Operator.h"
#include "common/TextCodec.h"
#include "maps/MapDocument.h"
#include "MapText.h"
#include "TransferContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace MapFiles {

using namespace ProgrammerControls;

namespace {

// Both filters share a label and differ only in the extension.
const QString mapFilter = QStringLiteral("Map files (*.QVM)");
const QString captureFilter = QStringLiteral("Map files (*.TXT)");

// The reason line is added only when a reason is given.
void cancelled(TransferContext &c, const QString &what, const QString &path, const QString &reason)
{
    c.op.beep();
    c.op.message(what + TextCodec::lineBreak + path +
                     (reason.isEmpty() ? QString() : TextCodec::lineBreak + reason),
                 Operator::Icon::Question);
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

bool readText(const QString &path, QString &text, QString *error)
{
    QString raw;
    if (!TextCodec::readFile(path, raw, error))
        return false;
    // The raw file text is turned into CR LF lines by TextCodec before the caller sees it.
    text = TextCodec::crLfLines(raw, true);
    return true;
}

bool writeText(const QString &path, const QString &text, QString *error)
{
    return TextCodec::writeFile(path, text + TextCodec::lineBreak, error);
}

bool writeImage(const QString &path, const QByteArray &image, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit leaves the old file and reports errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool readImage(const QString &path, QByteArray &image, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // At most imageSize + 1 = 4098 bytes are read, then zeros pad to exactly 4098. A 1000-byte
    // file, for example, gets 3098 zeros, and a longer file is cut at 4098.
    image = file.read(imageSize + 1);
    image.append(QByteArray(imageSize + 1 - image.size(), '\0'));
    return true;
}

QString hexList(const QByteArray &bytes)
{
    // Upper-case digits without leading zeros, a comma after each value; written digit by
    // digit, since an image has 4098 values.
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString list;
    // Each value takes at most three characters: two digits and a comma.
    list.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const uchar value = uchar(byte);
        // The high digit is written only for 16 and up, so 10 becomes "A," and 200 becomes "C8,".
        if (value >= 16)
            list += QChar(digits[value >> 4]);
        list += QChar(digits[value & 15]);
        list += u',';
    }
    return list;
}

namespace {

// The first steps of an open: the log emptied, the window cleared, the dialog, the file read
// (a failure said with the path and the reason). The file's text and name, or nothing.
std::optional<std::pair<QString, QString>> askAndRead(TransferContext &c, const QString &folder,
                                                      const QString &filter)
{
    c.log.set(QString());
    c.clearAction();
    const QString path = c.op.openFileName(QStringLiteral("Open"), folder, filter);
    // An empty path is a cancelled dialog. The log and action were already cleared.
    if (path.isEmpty())
        return std::nullopt;
    QString text, error;
    if (!readText(path, text, &error)) {
        cancelled(c, QStringLiteral(" CANCEL opening file. "), path, error);
        return std::nullopt;
    }
    // The first element is the text and the second is the path.
    return std::pair(text, path);
}

} // namespace

namespace {

// A text map file read and shown, as opening it does.
Opened showTextMap(TransferContext &c, const QString &text, const QString &path)
{
    // The title and text are shown before the check, so a file that is not a map stays visible.
    c.panel.setText(c.windowName(), QStringLiteral("Quorvanta Maps  - ") + fileName(path));
    c.setText(mapText, text);
    c.panel.focus(mapText);
    // Without a description the file is no map, so Save and Burn stay as clearAction left them.
    const std::optional<QString> found = MapText::description(text);
    if (!found) {
        // Not a map text: shown, but never offered to burn.
        cancelled(c, QStringLiteral(" CANCEL opening file. "), path,
                  QStringLiteral("The file holds no map (no START~1)."));
        return Opened::Failed;
    }
    c.setEnabled(saveButton, true);
    c.log.set(*found);
    c.setText(description, *found);
    // An absent result is treated as having no bad blocks.
    const QList<int> bad = MapDocument::readBadBlocks(text).value_or(QList<int>());
    if (!bad.isEmpty()) {
        // A map read with a bad block: it may hold bytes the ECU never had.
        QStringList blocks;
        for (const int n : bad)
            blocks << QString::number(n);
        c.op.beep();
        // The path fills %1 and the block numbers fill %2, in the order the arguments are given.
        c.op.message(QStringLiteral("This map file holds a block whose checksum was bad when it "
                                    "was read (block %2):\r\n%1\r\n\r\nIt cannot be burned as "
                                    "it is: read the E.C.U. again, or set every value of that "
                                    "block in the map workshop.")
                         .arg(QDir::toNativeSeparators(path), blocks.join(QStringLiteral(", "))),
                     Operator::Icon::Warning);
        c.status(QStringLiteral("<- MAP File has a BAD CheckSum: not burned as it is ->"), true);
        // A bad checksum leaves Save enabled and Burn disabled.
        return Opened::BadChecksum;
    }
    // Burn is enabled only on this path, for a map with a description and no bad block.
    c.setEnabled(burnButton, true);
    c.status(QStringLiteral("<- Load MAP File O.K. ->"), false);
    return Opened::Ok;
}

} // namespace

Opened openTextMap(TransferContext &c, const QString &folder)
{
    const auto file = askAndRead(c, folder, mapFilter);
    if (!file)
        return Opened::Failed;
    return showTextMap(c, file->first, file->second);
}

Opened openBackup(TransferContext &c, const QString &folder)
{
    QDir dir(folder);
    // Names are sorted in reverse, so names that begin with date and time list newest first.
    const QStringList names =
        dir.entryList({QStringLiteral("*.QVM")}, QDir::Files, QDir::Name | QDir::Reversed);
    if (names.isEmpty()) {
        c.op.message(QStringLiteral("There is no backup yet. Every burn first keeps the map the "
                                    "E.C.U. held in\r\n%1")
                         .arg(QDir::toNativeSeparators(folder)),
                     Operator::Icon::Information);
        return Opened::Failed;
    }
    // "2026-12-13_14-05-22_QV-0001.QVM": newest first, as date, time and identity.
    QStringList items;
    for (const QString &name : names) {
        const QString stem = QFileInfo(name).completeBaseName();
        // Stems longer than 20 characters show their first 10 characters, then the 8 from index 11
        // with '-' turned to ':', then three spaces and the rest from index 20. Shorter stems are
        // shown as they are.
        items << (stem.size() > 20 ? stem.left(10) + u' ' + stem.mid(11, 8).replace(u'-', u':') +
                                         QStringLiteral("   ") + stem.mid(20)
                                   : stem);
    }
    const std::optional<int> chosen =
        c.op.chooseItem(QStringLiteral("Backups of the E.C.U.'s map, newest first (in %1):")
                            .arg(QDir::toNativeSeparators(folder)),
                        items, QStringLiteral("Backups"));
    // items and names share order, so the index is checked against names before it is used.
    if (!chosen || *chosen < 0 || *chosen >= names.size())
        return Opened::Failed;
    const QString path = dir.filePath(names.at(*chosen));
    // Unlike askAndRead, the log is cleared only after a backup is chosen.
    c.log.set(QString());
    c.clearAction();
    QString text, error;
    if (!readText(path, text, &error)) {
        cancelled(c, QStringLiteral(" CANCEL opening file. "), path, error);
        return Opened::Failed;
    }
    return showTextMap(c, text, path);
}

void openCaptureText(TransferContext &c, const QString &folder)
{
    const auto file = askAndRead(c, folder, captureFilter);
    if (!file)
        return;
    // A capture text gets no map check and no Burn button.
    c.panel.setText(c.windowName(), QStringLiteral("Quorvanta Maps  - ") + fileName(file->second));
    c.setText(mapText, file->first);
    c.setEnabled(saveButton, true);
    c.panel.focus(mapText);
}

void openImage(TransferContext &c, const QString &folder)
{
    c.log.set(QString());
    c.clearAction();
    const QString path = c.op.openFileName(QStringLiteral("Open"), folder, mapFilter);
    if (path.isEmpty())
        return;
    QByteArray image;
    QString error;
    if (!readImage(path, image, &error)) {
        cancelled(c, QStringLiteral(" CANCEL opening file. "), path, error);
        return;
    }
    c.log.append(QStringLiteral("Finshed = 4097"));
    // readImage pads to 4098 bytes, so index 4 is always present.
    c.log.append(QStringLiteral(" end = ") + QString::number(uchar(image.at(4)), 16).toUpper() +
                 QStringLiteral("4097"));
    // The listing covers all 4098 bytes that were read, including the padding.
    c.setText(mapText, hexList(image));
    c.panel.setText(c.windowName(), QStringLiteral("Quorvanta Flash  - ") + fileName(path));
    // A hexadecimal listing is no map text: the burn refuses it before it sends anything.
    c.setEnabled(saveButton, true);
    c.setEnabled(burnButton, true);
}

void saveText(TransferContext &c, const QString &folder, bool capture)
{
    const QString path = c.op.saveFileName(QStringLiteral("Save As"), folder,
                                           capture ? captureFilter : mapFilter, true);
    if (path.isEmpty())
        return;
    QString error;
    if (!writeText(path, c.text(mapText), &error)) {
        cancelled(c, QStringLiteral(" CANCEL Saving file. "), path, error);
    } else {
        c.panel.setText(c.windowName(), QStringLiteral("Quorvanta Maps  - ") + fileName(path));
    }
    c.panel.focus(mapText);
}

void saveImage(TransferContext &c, const QString &folder)
{
    const QString path = c.op.saveFileName(QStringLiteral("Save As"), folder, mapFilter, true);
    if (path.isEmpty())
        return;
    QString error;
    // Only the first imageSize bytes of state.ioBuf are written, or all of it if it is shorter.
    if (!writeImage(path, c.state.ioBuf.left(imageSize), &error))
        cancelled(c, QStringLiteral(" CANCEL Saving file. "), path, error);
    else
        c.panel.setText(c.windowName(), QStringLiteral("Quorvanta Flash  - ") + fileName(path));
    c.panel.focus(mapText);
}

void insertNote(TransferContext &c, bool withDescription, const QString &prompt)
{
    // With no map text there is nothing to annotate, so no dialog appears.
    if (c.text(mapText).isEmpty())
        return;
    const std::optional<QString> note = c.op.inputBox(prompt);
    // A cancelled or empty input changes nothing.
    if (!note || note->isEmpty())
        return;
    // The note and a blank line go above the existing text.
    const QString block =
        QStringLiteral("NOTES: ") + *note + TextCodec::lineBreak + TextCodec::lineBreak;
    c.setText(mapText, block + c.text(mapText));
    // The description gets the same block, so the two stay matched.
    if (withDescription)
        c.setText(description, block + c.text(description));
}

} // namespace MapFiles
