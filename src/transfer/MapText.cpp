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
    lines.reserve(bytes.size() * 4 + bytes.size() / perLine * 2);
    for (int i = 0; i < bytes.size(); ++i) {
        lines += three(uchar(bytes.at(i)));
        lines += u'\t';
        if ((i + 1) % perLine == 0)
            lines += TextCodec::lineBreak;
    }
    return lines;
}

QString checksumLine(int pcSum, int ecuSum, bool good)
{
    return QStringLiteral("CheckSum File=") + three(pcSum) + QStringLiteral("\tCheckSum ECU=") +
           three(ecuSum) +
           (good ? QStringLiteral("\t<CheckSum GOOD>") : QStringLiteral("\t<CheckSum BAD !!!!!>")) +
           TextCodec::lineBreak;
}

QString blockSection(int n, const QByteArray &data, int checksum, bool good)
{
    int sum = 0;
    for (const char byte : data)
        sum += uchar(byte);
    return TextCodec::lineBreak + QStringLiteral("Program Details") + TextCodec::lineBreak +
           startMarker(n) + TextCodec::lineBreak + valueLines(data) + endMarker(n) +
           TextCodec::lineBreak + checksumLine(sum % 256, checksum, good);
}

std::optional<QString> description(const QString &text)
{
    const qsizetype at = text.indexOf(QStringLiteral("START~1"));
    if (at < 0)
        return std::nullopt;
    return text.left(at);
}

std::optional<QByteArray> parseBlock(const QString &text, int n, QString *error,
                                     const QString &startWord, const QString &endWord)
{
    const auto failWith = [error](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString start = startWord + QString::number(n);
    const QString end = endWord + QString::number(n);
    const qsizetype at = text.indexOf(start);
    if (at < 0)
        return failWith(QStringLiteral("Block %1: no %2 marker").arg(n).arg(start));
    // The values start on the line after the marker.
    qsizetype from = at + start.size();
    while (from < text.size() && (text.at(from) == u'\r' || text.at(from) == u'\n'))
        ++from;
    const qsizetype stop = text.indexOf(end, at + start.size());
    if (stop < 0)
        return failWith(QStringLiteral("Block %1: no %2 marker").arg(n).arg(end));

    QByteArray bytes;
    bytes.reserve(blockSize);
    const QStringView body = QStringView(text).mid(from, stop - from);
    for (QStringView token : body.tokenize(u'\t', Qt::SkipEmptyParts)) {
        for (QStringView line : token.tokenize(u'\n', Qt::SkipEmptyParts)) {
            const QStringView value = line.trimmed();
            if (value.isEmpty())
                continue;
            if (bytes.size() == blockSize)
                return failWith(QStringLiteral("Block %1: more than 256 values").arg(n));
            bool ok = false;
            const int number = value.toInt(&ok, 10);
            bool digitsOnly = true;
            for (QChar c : value)
                digitsOnly = digitsOnly && c.isDigit();
            if (!ok || !digitsOnly || number < 0 || number > 255)
                return failWith(QStringLiteral("Block %1: value %2 \"%3\" is not a number from 0 "
                                               "to 255")
                                    .arg(n)
                                    .arg(bytes.size() + 1)
                                    .arg(value.toString()));
            bytes.append(char(number));
        }
    }
    if (bytes.size() < blockSize)
        return failWith(
            QStringLiteral("Block %1: %2 values instead of 256").arg(n).arg(bytes.size()));
    return bytes;
}

std::optional<Blocks> parseAll(const QString &text, QString *error)
{
    Blocks blocks;
    for (int n = 1; n <= MapText::blocks; ++n) {
        std::optional<QByteArray> block = parseBlock(text, n, error);
        if (!block)
            return std::nullopt;
        blocks[n - 1] = *block;
    }
    return blocks;
}

} // namespace MapText
