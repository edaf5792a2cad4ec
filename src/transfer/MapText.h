#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

struct EcuIdentity;

// The map text: what a map read shows, a text map file holds and a burn writes back. A header,
// the date, the ECU's identity, and eight block sections between "START~n" and "END~n" markers
// with 16 lines of 16 three-digit values (each followed by a TAB) and a checksum line.
namespace MapText {

inline constexpr int blocks = 8;
inline constexpr int blockSize = 256;
using Blocks = std::array<QByteArray, blocks>;

// "Quorvanta Vyn Flash Ver 1.0 " / "Quorvanta Vyn Maps Ver 1.0 ", two line breaks, "Date
// Created -", a TAB or a line break, the date and two line breaks.
QString header(const QString &title, const QDateTime &moment, bool tabBeforeDate);
QString identityLines(const EcuIdentity &identity);
// The value lines of a block: `perLine` three-digit values a line, each followed by a TAB.
QString valueLines(const QByteArray &bytes, int perLine = 16);
// A block section up to and including its checksum line.
QString blockSection(const QString &startMarker, const QString &endMarker,
                     const QByteArray &data, int checksum, bool good);
QString checksumLine(int pcSum, int ecuSum, bool good);

// The text before the first "START~1" (the description), or nothing when there is none.
std::optional<QString> description(const QString &text);

// Block n (1..8) of a map text: the 256 values after "START~n" up to "END~n". Empty with
// `error` set when a marker is missing, a value is not a number from 0 to 255, or the block
// holds fewer than 256 values.
std::optional<QByteArray> parseBlock(const QString &text, int n, QString *error = nullptr,
                                     const QString &startWord = QStringLiteral("START~"),
                                     const QString &endWord = QStringLiteral("END~"));
// All eight blocks, or the first error naming its block.
std::optional<Blocks> parseAll(const QString &text, QString *error = nullptr);

} // namespace MapText
