#include "MapBlock.h"

#include "common/TextNumber.h"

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
    QString text;
    text.reserve(5);
    text.append(r.mid(1, 2)).append(u'.').append(r.mid(3, 2));
    return text;
}

double MapBlock::cellValue(int rpmSite, int loadSite) const
{
    // The digits as the table shows them, put together without a string: the chart reads 256
    // cells for every fill.
    const QStringView r = recordView(rpmSite, loadSite);
    char16_t digits[5];
    qsizetype n = 0;
    for (const QChar c : r.mid(1, 2))
        digits[n++] = c.unicode();
    digits[n++] = u'.';
    for (const QChar c : r.mid(3, 2))
        digits[n++] = c.unicode();
    return numberOfText(QStringView(digits, n));
}
