#include "MapBlock.h"

#include "common/TextNumber.h"

MapBlock::MapBlock(QString text) : m_text(std::move(text))
{
    if (m_text.endsWith(QChar(3)))
        m_text.chop(1);
}

QString MapBlock::record(int rpmSite, int loadSite) const
{
    const int index = (rpmSite - 1) * sites + (loadSite - 1);
    return m_text.mid(index * recordLength, recordLength);
}

QString MapBlock::cellText(int rpmSite, int loadSite) const
{
    const QString r = record(rpmSite, loadSite);
    if (r.startsWith(u'='))
        return QStringLiteral("--.--");
    return r.mid(1, 2) + u'.' + r.mid(3, 2);
}

double MapBlock::cellValue(int rpmSite, int loadSite) const
{
    const QString r = record(rpmSite, loadSite);
    return numberOfText(r.mid(1, 2) + u'.' + r.mid(3, 2));
}
