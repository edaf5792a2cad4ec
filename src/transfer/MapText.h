#pragma once

#include "EcuCommands.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

struct EcuIdentity;

// The map text: what a map read shows, a text map file holds and a burn writes back. A header,
// the date, the ECU's identity, and eight block sections between "START~n" and "END~n" markers
// with 16 lines of 16 three-digit values (each followed by a TAB) and a checksum line.
namespace MapText {

inline constexpr int blocks = EcuAnswer::mapBlocks;
inline constexpr int blockSize = EcuAnswer::mapBlockSize;
using Blocks = std::array<QByteArray, blocks>;

// The first line of a map text: "Quorvanta Vyn Flash Ver 1.0 " in the firmware window,
// "Quorvanta Vyn Maps Ver 1.0 " in the maps window.
QString title(bool firmware);
// The title, two line breaks, "Date Created -", a TAB or a line break, the date and two line
// breaks.
QString header(const QString &title, const QDateTime &moment, bool tabBeforeDate);
QString identityLines(const EcuIdentity &identity);
// The value lines of a block: `perLine` three-digit values a line, each followed by a TAB.
QString valueLines(const QByteArray &bytes, int perLine = 16);
// "START~n" and "END~n".
QString startMarker(int n);
QString endMarker(int n);
// Block (or flash page) n's section up to and including its checksum line.
QString blockSection(int n, const QByteArray &data, int checksum, bool good);
// The ECU's sum as received; -1 when no answer came whole ("---").
QString checksumLine(int pcSum, int ecuSum, bool good);
// What a checksum line of a block read bad holds, edited or not.
inline constexpr QLatin1StringView badMark("<CheckSum BAD");
// The checksum line of a block changed by hand: the file's sum brought up to date, the ECU's
// as it was read (its text), and the mark that the block was edited (line break not included).
// A block that still holds values of a bad read keeps its BAD mark before the edit mark.
QString editedChecksumLine(int pcSum, const QString &ecuSum, bool readBad = false);

// The text before the first "START~1" (the description), or nothing when there is none.
std::optional<QString> description(const QString &text);

// Where block n (1..8) of a map text stands and what it holds: its markers, each value read
// with the place of its text, and what stopped the reading. Values are decimal numbers from 0
// to 255 separated by TABs and line breaks; the first 256 after the start marker's line count.
struct BlockScan
{
    enum class Problem { None, NoStart, NoEnd, NotANumber, TooMany, TooFew };
    Problem problem = Problem::None;
    qsizetype startMarker = -1; // where "START~n" stands
    qsizetype endMarker = -1;   // where "END~n" stands
    QByteArray values;
    QList<std::pair<qsizetype, qsizetype>> spans; // each value's offset and length in the text
    qsizetype problemAt = -1;                     // where the bad value stands
    QString badValue;

    bool ok() const { return problem == Problem::None; }
    // "no END~6 marker", "value 17 \"256\" is not a number from 0 to 255", ...
    QString reason(int n, const QString &startWord = QStringLiteral("START~"),
                   const QString &endWord = QStringLiteral("END~")) const;
};
BlockScan scanBlock(const QString &text, int n, const QString &startWord = QStringLiteral("START~"),
                    const QString &endWord = QStringLiteral("END~"));

// Block n (1..8) of a map text: the 256 values after "START~n" up to "END~n". Empty with
// `error` set when a marker is missing, a value is not a number from 0 to 255, or the block
// holds fewer than 256 values.
std::optional<QByteArray> parseBlock(const QString &text, int n, QString *error = nullptr,
                                     const QString &startWord = QStringLiteral("START~"),
                                     const QString &endWord = QStringLiteral("END~"));
// All eight blocks, or the first error naming its block.
std::optional<Blocks> parseAll(const QString &text, QString *error = nullptr);

} // namespace MapText
