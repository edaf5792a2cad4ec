#include "MapDocument.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

int lineOf(const QString &text, qsizetype at)
{
    return int(QStringView(text).left(qMax<qsizetype>(0, at)).count(u'\n')) + 1;
}

} // namespace

std::optional<MapDocument> MapDocument::parse(const QString &text, QString *error)
{
    MapDocument document;
    document.m_text = text;
    // Blanks and empty lines may stand between the end marker and the checksum line.
    static const QRegularExpression checksumLine(
        QStringLiteral("\\G\\s*(CheckSum File=[^\\r\\n]*)"));
    static const QRegularExpression ecuSum(QStringLiteral("CheckSum ECU=([^\\t\\r\\n]*)"));
    for (int n = 1; n <= blocks; ++n) {
        MapText::BlockScan scan = MapText::scanBlock(text, n);
        if (!scan.ok()) {
            if (error) {
                const qsizetype at = scan.problemAt >= 0 ? scan.problemAt : scan.startMarker;
                *error = at >= 0 ? QStringLiteral("Block %1, line %2: %3")
                                       .arg(n)
                                       .arg(lineOf(text, at))
                                       .arg(scan.reason(n))
                                 : QStringLiteral("Block %1: %2").arg(n).arg(scan.reason(n));
            }
            return std::nullopt;
        }
        // The checksum line is the first text after the end marker (the burn's parser ends the
        // block there).
        const qsizetype afterEnd = scan.endMarker + MapText::endMarker(n).size();
        const QRegularExpressionMatch line = checksumLine.match(text, afterEnd);
        document.m_checksumLines[n - 1] =
            line.hasMatch() ? std::pair(line.capturedStart(1), line.capturedLength(1))
                            : std::pair<qsizetype, qsizetype>(-1, 0);
        if (line.hasMatch()) {
            document.m_ecuSums[n - 1] = ecuSum.match(line.captured(1)).captured(1);
            document.m_readBad[n - 1] = line.captured(1).contains(MapText::badMark);
        }
        document.m_values[n - 1] = scan.values;
        document.m_given[n - 1] = QBitArray(cells);
        document.m_scans[n - 1] = std::move(scan);
    }
    return document;
}

void MapDocument::setValue(int block, int cell, int value)
{
    m_values[block - 1][cell] = char(qBound(0, value, 255));
    m_given[block - 1].setBit(cell);
}

void MapDocument::setBlock(int block, const QByteArray &values, const QBitArray &given)
{
    m_values[block - 1] = values.left(cells);
    if (given.size() == cells)
        m_given[block - 1] |= given;
}

MapText::Blocks MapDocument::blocksOf() const
{
    MapText::Blocks blocks;
    std::copy(m_values.begin(), m_values.end(), blocks.begin());
    return blocks;
}

bool MapDocument::blockReadBad(int block) const
{
    return m_readBad[block - 1] && m_given[block - 1].count(true) < cells;
}

bool MapDocument::modified() const
{
    for (int n = 1; n <= blocks; ++n)
        if (blockEdited(n))
            return true;
    return false;
}

QString MapDocument::text() const
{
    if (!modified())
        return m_text;
    // Every replacement, from the last place in the text to the first, so the places before
    // stay where they are.
    struct Replacement
    {
        qsizetype at, length;
        QString text;
    };
    QList<Replacement> replacements;
    for (int n = 1; n <= blocks; ++n) {
        if (!blockEdited(n))
            continue;
        const MapText::BlockScan &scan = m_scans[n - 1];
        int sum = 0;
        for (int i = 0; i < cells; ++i) {
            const int now = uchar(m_values[n - 1].at(i));
            sum += now;
            if (now != uchar(scan.values.at(i)))
                replacements.append({scan.spans[i].first, scan.spans[i].second,
                                     QString::number(now).rightJustified(3, u'0')});
        }
        const auto [lineAt, lineLength] = m_checksumLines[n - 1];
        if (lineAt >= 0)
            replacements.append(
                {lineAt, lineLength,
                 MapText::editedChecksumLine(sum % 256, m_ecuSums[n - 1], blockReadBad(n))});
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement &a, const Replacement &b) { return a.at > b.at; });
    QString text = m_text;
    for (const Replacement &r : replacements)
        text.replace(r.at, r.length, r.text);
    return text;
}
