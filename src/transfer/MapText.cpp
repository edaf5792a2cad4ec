/*
 * Builds and parses the map text. Writing covers the header, identity lines and block sections a
 * read shows; reading is a scanner that finds block n's markers and reads its decimal values back.
 * Writing and reading use the same markers, so scanBlock reads what blockSection writes.
 * parseBlock turns a scan into bytes or an error line, and parseAll repeats it for blocks 1 to 8,
 * stopping at the first failure.
 */
#include "MapText.h"

#include "common/DateFormat.h"
#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "TransferState.h"

namespace MapText {

namespace {

QString three(int value)
{
    return formatMask(value, u"000");
}

} // namespace

QString title(bool firmware)
{
    return firmware ? QStringLiteral("Quorvanta Vyn Flash Ver 1.0 ")
                    : QStringLiteral("Quorvanta Vyn Maps Ver 1.0 ");
}

QString startMarker(int n)
{
    return QStringLiteral("START~") + QString::number(n);
}

QString endMarker(int n)
{
    return QStringLiteral("END~") + QString::number(n);
}

QString header(const QString &title, const QDateTime &moment, bool tabBeforeDate)
{
    // The tabBeforeDate flag puts a TAB between "Date Created -" and the date; without it the date
    // goes on its own line.
    return title + TextCodec::lineBreak + TextCodec::lineBreak + QStringLiteral("Date Created -") +
           (tabBeforeDate ? QStringLiteral("\t") : QString(TextCodec::lineBreak)) +
           formatDate(moment, u"dddd, mmmm d, yyyy   hh:mm:ss am/pm ") + TextCodec::lineBreak +
           TextCodec::lineBreak;
}

QString identityLines(const EcuIdentity &identity)
{
    return QStringLiteral("E.C.U. Description= ") + identity.description + TextCodec::lineBreak +
           QStringLiteral(" Setup Type= ") + identity.setupType + TextCodec::lineBreak +
           QStringLiteral("  Program Type= ") + identity.programType + TextCodec::lineBreak +
           QStringLiteral("   E.C.U. ID= ") + identity.ecuId + TextCodec::lineBreak;
}

QString valueLines(const QByteArray &bytes, int perLine)
{
    QString lines;
    // Reserves four characters a value (three digits and a TAB) plus two for each line break; 256
    // values at 16 a line reserve 1024 + 32.
    lines.reserve(bytes.size() * 4 + bytes.size() / perLine * 2);
    for (int i = 0; i < bytes.size(); ++i) {
        lines += three(uchar(bytes.at(i)));
        lines += u'\t';
        // A line break follows every perLine-th value, so a full 256-value block at 16 a line ends
        // its last line right before the end marker.
        if ((i + 1) % perLine == 0)
            lines += TextCodec::lineBreak;
    }
    return lines;
}

QString checksumLine(int pcSum, int ecuSum, bool good)
{
    // A negative ECU sum prints as --- in place of a number.
    return QStringLiteral("CheckSum File=") + three(pcSum) + QStringLiteral("\tCheckSum ECU=") +
           (ecuSum < 0 ? QStringLiteral("---") : three(ecuSum)) +
           (good ? QStringLiteral("\t<CheckSum GOOD>") : QStringLiteral("\t<CheckSum BAD !!!!!>")) +
           TextCodec::lineBreak;
}

QString editedChecksumLine(int pcSum, const QString &ecuSum, bool readBad)
{
    return QStringLiteral("CheckSum File=") + three(pcSum) + QStringLiteral("\tCheckSum ECU=") +
           ecuSum + (readBad ? QStringLiteral("\t<CheckSum BAD !!!!!>") : QString()) +
           QStringLiteral("\t<Block EDITED>");
}

QString blockSection(int n, const QByteArray &data, int checksum, bool good)
{
    // The file's checksum is the byte sum taken modulo 256 below: values summing to 300 give 44.
    int sum = 0;
    for (const char byte : data)
        sum += uchar(byte);
    return TextCodec::lineBreak + QStringLiteral("Program Details") + TextCodec::lineBreak +
           startMarker(n) + TextCodec::lineBreak + valueLines(data) + endMarker(n) +
           TextCodec::lineBreak + checksumLine(sum % 256, checksum, good);
}

std::optional<QString> description(const QString &text)
{
    // Only block 1's start marker ends the description, so notes between later blocks never become
    // part of it.
    const qsizetype at = text.indexOf(QStringLiteral("START~1"));
    if (at < 0)
        return std::nullopt;
    return text.left(at);
}

QString BlockScan::reason(int n, const QString &startWord, const QString &endWord) const
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::NoStart:
        return QStringLiteral("no %1%2 marker").arg(startWord).arg(n);
    case Problem::NoEnd:
        return QStringLiteral("no %1%2 marker").arg(endWord).arg(n);
    // The bad value's position is one past the values already accepted: 16 good values followed by
    // "256" give "value 17".
    case Problem::NotANumber:
        return QStringLiteral("value %1 \"%2\" is not a number from 0 to 255")
            .arg(values.size() + 1)
            .arg(badValue);
    case Problem::TooMany:
        return QStringLiteral("more than 256 values");
    case Problem::TooFew:
        return QStringLiteral("%1 values instead of 256").arg(values.size());
    }
    return QString();
}

BlockScan scanBlock(const QString &text, int n, const QString &startWord, const QString &endWord)
{
    BlockScan scan;
    const QString start = startWord + QString::number(n);
    const QString end = endWord + QString::number(n);
    scan.startMarker = text.indexOf(start);
    if (scan.startMarker < 0) {
        scan.problem = BlockScan::Problem::NoStart;
        return scan;
    }
    // The end marker is searched only after the start marker's text, so an END~n standing before
    // START~n is never taken.
    scan.endMarker = text.indexOf(end, scan.startMarker + start.size());
    if (scan.endMarker < 0) {
        scan.problem = BlockScan::Problem::NoEnd;
        return scan;
    }
    scan.values.reserve(blockSize);
    scan.spans.reserve(blockSize);
    // Tokens run between TABs and line feeds; blanks and CR around a token do not count.
    qsizetype at = scan.startMarker + start.size();
    // Each pass takes the text up to the next TAB or line feed, then steps past that separator.
    // Consecutive TABs, or a TAB before a line break, leave empty tokens, which are skipped.
    while (at < scan.endMarker) {
        qsizetype tokenEnd = at;
        while (tokenEnd < scan.endMarker && text.at(tokenEnd) != u'\t' &&
               text.at(tokenEnd) != u'\n')
            ++tokenEnd;
        qsizetype first = at, last = tokenEnd;
        // Trimming strips blanks and CR, so a CR-LF line ending or the rest of the marker's line
        // leaves no stray token.
        while (first < last && text.at(first).isSpace())
            ++first;
        while (last > first && text.at(last - 1).isSpace())
            --last;
        at = tokenEnd + 1;
        if (first == last)
            continue;
        const QStringView value = QStringView(text).mid(first, last - first);
        // The limit is checked before the token is parsed, so a 257th token is reported as too
        // many even when it is not a number.
        if (scan.values.size() == blockSize) {
            scan.problem = BlockScan::Problem::TooMany;
            scan.problemAt = first;
            return scan;
        }
        bool ok = false;
        const int number = value.toInt(&ok, 10);
        // toInt alone would accept a sign, as in +5 or -0; the digits-only test rejects those, and
        // the range test rejects 256 and above.
        bool digitsOnly = true;
        for (QChar c : value)
            digitsOnly = digitsOnly && c.isDigit();
        if (!ok || !digitsOnly || number < 0 || number > 255) {
            scan.problem = BlockScan::Problem::NotANumber;
            scan.problemAt = first;
            scan.badValue = value.toString();
            return scan;
        }
        scan.values.append(char(number));
        scan.spans.append({first, last - first});
    }
    // A short block reports problemAt at the end marker, where the missing values would have to
    // go.
    if (scan.values.size() < blockSize) {
        scan.problem = BlockScan::Problem::TooFew;
        scan.problemAt = scan.endMarker;
    }
    return scan;
}

std::optional<QByteArray> parseBlock(const QString &text, int n, QString *error,
                                     const QString &startWord, const QString &endWord)
{
    const BlockScan scan = scanBlock(text, n, startWord, endWord);
    if (!scan.ok()) {
        // The message is written only when the caller passes a place for it, and it names the
        // block, as in "Block 6: no END~6 marker".
        if (error)
            *error = QStringLiteral("Block %1: ").arg(n) + scan.reason(n, startWord, endWord);
        return std::nullopt;
    }
    return scan.values;
}

std::optional<Blocks> parseAll(const QString &text, QString *error)
{
    Blocks blocks;
    // Blocks are parsed in order; the first one that fails ends the loop, and its message is the
    // one left in error.
    for (int n = 1; n <= MapText::blocks; ++n) {
        std::optional<QByteArray> block = parseBlock(text, n, error);
        if (!block)
            return std::nullopt;
        blocks[n - 1] = *block;
    }
    return blocks;
}

} // namespace MapText
