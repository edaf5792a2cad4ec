#include "MapDocument.h"

#include "common/TextCodec.h"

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
        document.m_values[n - 1] = scan.values;
        document.m_given[n - 1] = QBitArray(cells);
        document.m_fromBadRead[n - 1] = QBitArray(cells);
        document.m_scans[n - 1] = std::move(scan);
    }
    // What follows a block's end marker, up to the next block's start, belongs to it: its
    // checksum line (the first line there that is one) and any BAD mark.
    static const QRegularExpression checksumLine(
        QStringLiteral("(?:^|\\n)[ \\t\\r]*(CheckSum File=[^\\r\\n]*)"));
    static const QRegularExpression ecuSum(QStringLiteral("CheckSum ECU=([^\\t\\r\\n]*)"));
    static const QRegularExpression badMark(QRegularExpression::escape(MapText::badMark) +
                                            QStringLiteral("[^>\\r\\n]*>?"));
    for (int n = 1; n <= blocks; ++n) {
        const qsizetype from = document.m_scans[n - 1].endMarker + MapText::endMarker(n).size();
        qsizetype to = text.size();
        for (const MapText::BlockScan &other : document.m_scans)
            if (other.startMarker > from)
                to = qMin(to, other.startMarker);
        const QString region = text.mid(from, to - from);
        // The end marker's own line break counts as the start of a line.
        const QRegularExpressionMatch line = checksumLine.match(QStringLiteral("\n") + region);
        auto &[lineAt, lineLength] = document.m_checksumLines[n - 1];
        lineAt = -1;
        lineLength = 0;
        if (line.hasMatch()) {
            lineAt = from + line.capturedStart(1) - 1;
            lineLength = line.capturedLength(1);
            document.m_ecuSums[n - 1] = ecuSum.match(line.captured(1)).captured(1);
        }
        for (auto mark = badMark.globalMatch(region); mark.hasNext();) {
            const QRegularExpressionMatch found = mark.next();
            document.m_readBad[n - 1] = true;
            document.m_fromBadRead[n - 1].fill(true);
            const qsizetype at = from + found.capturedStart();
            if (at < lineAt || at >= lineAt + lineLength)
                document.m_otherMarks[n - 1].append({at, found.capturedLength()});
        }
    }
    return document;
}

std::optional<QList<int>> MapDocument::readBadBlocks(const QString &text)
{
    const std::optional<MapDocument> document = parse(text);
    if (!document)
        return std::nullopt;
    QList<int> bad;
    for (int n = 1; n <= blocks; ++n)
        if (document->blockReadBad(n))
            bad << n;
    return bad;
}

void MapDocument::setValue(int block, int cell, int value)
{
    m_values[block - 1][cell] = char(qBound(0, value, 255));
    m_given[block - 1].setBit(cell);
}

void MapDocument::setBlock(int block, const QByteArray &values, const QBitArray &given,
                           const QBitArray &fromBadRead)
{
    const QByteArray before = m_values[block - 1];
    m_values[block - 1] = values.left(cells);
    if (given.size() == cells) {
        m_given[block - 1] = given;
        if (fromBadRead.size() == cells)
            m_fromBadRead[block - 1] = fromBadRead;
        return;
    }
    // Worked out: a value computed is not one the tuner gave, and may be worked out from one
    // of a bad read when the block holds any.
    const bool fromBad = m_readBad[block - 1] || badCells(block).count(true) > 0;
    for (int i = 0; i < cells && i < values.size(); ++i)
        if (values.at(i) != before.at(i)) {
            m_given[block - 1].clearBit(i);
            if (fromBad)
                m_fromBadRead[block - 1].setBit(i);
        }
}

MapText::Blocks MapDocument::blocksOf() const
{
    MapText::Blocks blocks;
    std::copy(m_values.begin(), m_values.end(), blocks.begin());
    return blocks;
}

int MapDocument::cellsToGive(int block) const
{
    return int(badCells(block).count(true));
}

bool MapDocument::blockReadBad(int block) const
{
    return cellsToGive(block) > 0;
}

bool MapDocument::blockEdited(int block) const
{
    return m_values[block - 1] != m_scans[block - 1].values ||
           (m_readBad[block - 1] && !blockReadBad(block));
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
        else if (blockReadBad(n))
            // A block without a checksum line that now holds values of a bad read (pasted into
            // it) gets one saying so, or the text read again would call it whole.
            replacements.append(
                {scan.endMarker + MapText::endMarker(n).size(), 0,
                 TextCodec::lineBreak + MapText::editedChecksumLine(sum % 256, QString(), true)});
        // Whole again: no word of the bad read is left to say otherwise.
        if (!blockReadBad(n))
            for (const auto &[at, length] : m_otherMarks[n - 1])
                replacements.append({at, length, QString()});
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement &a, const Replacement &b) { return a.at > b.at; });
    QString text = m_text;
    for (const Replacement &r : replacements)
        text.replace(r.at, r.length, r.text);
    return text;
}
