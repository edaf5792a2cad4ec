#pragma once

#include <QByteArray>
#include <QString>

struct TransferContext;

// The files of the programmer windows: text map files (".QVM", the map text), capture text
// files (".TXT"), and the firmware window's binary map image (".QVM", IO_Buf's 4097 bytes).
// Files are single-byte text with CR LF line breaks; a save adds one line break and writes
// through a temporary file, so a failed save leaves the older file whole.
namespace MapFiles {

inline constexpr int imageSize = 4097;

// The text as read line by line, each line followed by CR LF.
bool readText(const QString &path, QString &text, QString *error);
// The text and one more line break.
bool writeText(const QString &path, const QString &text, QString *error);
bool writeImage(const QString &path, const QByteArray &image, QString *error);
// The first 4098 bytes of a file (zeros past its end).
bool readImage(const QString &path, QByteArray &image, QString *error);
// Each byte in upper-case hexadecimal without leading zero, followed by a comma.
QString hexList(const QByteArray &bytes);

// The window operations (dialogs through the operator; a cancelled dialog changes nothing).
enum class Opened { Failed, Ok, BadChecksum };
// A map file that holds a "<CheckSum BAD" line opens with a warning and is not burnable.
Opened openTextMap(TransferContext &c, const QString &folder);
// One of the backups in `folder`, chosen from the list of them (newest first).
Opened openBackup(TransferContext &c, const QString &folder);
void openCaptureText(TransferContext &c, const QString &folder);
void openImage(TransferContext &c, const QString &folder);
void saveText(TransferContext &c, const QString &folder, bool capture);
void saveImage(TransferContext &c, const QString &folder);
// "NOTES: " and the operator's text above the map text (and the description).
void insertNote(TransferContext &c, bool withDescription, const QString &prompt);

} // namespace MapFiles
