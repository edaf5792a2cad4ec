/*
 * Converts between text and single bytes as Latin-1, normalises line breaks to CR LF and reads and
 * writes whole files with it.
 */
#include "TextCodec.h"

#include <QFile>
#include <QSaveFile>

namespace TextCodec {

QByteArray encode(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[i] = c <= 0xFF ? char(c) : '?';
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QString crLfLines(const QString &raw, bool loneLineFeedEnds)
{
    const qsizetype pairs = raw.count(QStringLiteral("\r\n"));
    // Fast path when each CR is part of a CR LF, and each LF too when lone LFs end lines; it only
    // adds a missing final break.
    const bool onlyPairs =
        raw.count(u'\r') == pairs && (!loneLineFeedEnds || raw.count(u'\n') == pairs);
    if (onlyPairs) {
        // The usual file: every line already ends in CR LF.
        return raw.isEmpty() || raw.endsWith(lineBreak) ? raw : raw + lineBreak;
    }
    QString text;
    text.reserve(raw.size() + raw.size() / 40);
    qsizetype start = 0;
    // With loneLineFeedEnds false, "a\rb\n" becomes "a", CR LF, then "b\n", CR LF; the LF stays
    // inside its line.
    while (start < raw.size()) {
        qsizetype end = start;
        while (end < raw.size() && raw.at(end) != u'\r' &&
               !(loneLineFeedEnds && raw.at(end) == u'\n'))
            ++end;
        text += QStringView(raw).mid(start, end - start);
        text += lineBreak;
        // Skips the ending CR or LF, and the LF of a CR LF pair.
        start = end + 1;
        if (end < raw.size() && raw.at(end) == u'\r' && start < raw.size() &&
            raw.at(start) == u'\n')
            ++start;
    }
    return text;
}

bool readFile(const QString &path, QString &text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    text = decode(file.readAll());
    return true;
}

bool writeFile(const QString &path, const QString &text, QString *error)
{
    QSaveFile file(path);
    // The target is replaced only when commit succeeds after a full write.
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(text)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace TextCodec
