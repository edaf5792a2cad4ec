#include "MapBlock.h"

#include "common/TextNumber.h"

namespace {

// A record's digits 2-3, a point and digits 4-5 (fewer past the end of a short block) into
// `out`; returns how many characters. The table and the chart read 256 cells a fill, so no
// string is made for a value.
qsizetype cellDigits(QStringView record, char16_t (&out)[5])
{
    qsizetype n = 0;
    for (const QChar c : record.mid(1, 2))
        out[n++] = c.unicode();
    out[n++] = u'.';
    for (const QChar c : record.mid(3, 2))
        out[n++] = c.unicode();
    return n;
}

} // namespace

MapBlock::MapBlock(QString text) : m_text(std::move(text))
{
    if (m_text.endsWith(QChar(3)))
        m_text.chop(1);
}

QStringView MapBlock::recordView(int rpmSite, int loadSite) const
{
    const int index = (rpmSite - 1) * sites + (loadSite - 1);
    return QStringView(m_text).mid(index * recordLength, recordLength);
}

QString MapBlock::record(int rpmSite, int loadSite) const
{
    return recordView(rpmSite, loadSite).toString();
}

QString MapBlock::cellText(int rpmSite, int loadSite) const
{
    const QStringView r = recordView(rpmSite, loadSite);
    if (r.startsWith(u'='))
        return QStringLiteral("--.--");
    char16_t digits[5];
    return QStringView(digits, cellDigits(r, digits)).toString();
}

double MapBlock::cellValue(int rpmSite, int loadSite) const
{
    char16_t digits[5];
    return numberOfText(QStringView(digits, cellDigits(recordView(rpmSite, loadSite), digits)));
}
