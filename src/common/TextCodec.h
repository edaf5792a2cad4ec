#pragma once

#include <QByteArray>
#include <QString>

// The single-byte text of the wire and of every file the terminal reads or writes: Latin-1,
// so character 176 is the degree sign, with CR LF line breaks kept as they stand. A file read
// and written back is byte-identical.
namespace TextCodec {

inline constexpr QLatin1StringView lineBreak{"\r\n"};
inline constexpr QChar degreeSign{0xB0};

// Every character becomes one byte; characters above 255 become "?".
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

// The lines of a text read from a file, each ended by CR LF (the last one too). CR LF and a
// lone CR end a line; a lone LF ends one only where `loneLineFeedEnds` says so (map files
// edited elsewhere), else it stays inside its line (data logs, as their reader always took
// them).
QString crLfLines(const QString &raw, bool loneLineFeedEnds);

// Reads a whole file; on failure returns false and leaves the reason in *error.
bool readFile(const QString &path, QString &text, QString *error = nullptr);
// Writes a whole file through a temporary file, so a failed write never leaves a half-written
// file in place of the old one.
bool writeFile(const QString &path, const QString &text, QString *error = nullptr);

} // namespace TextCodec
