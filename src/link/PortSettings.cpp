/*
 * Parses and prints the comma-separated line settings text that the serial lines are configured
 * with.
 */
#include "PortSettings.h"

#include <QStringList>

std::optional<PortSettings> PortSettings::parse(const QString &text)
{
    // Exactly four parts are needed, so "19200,n,8" and texts with extra commas are refused.
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    PortSettings s;
    bool ok = false;
    s.speed = parts[0].trimmed().toInt(&ok);
    if (!ok || s.speed <= 0)
        return std::nullopt;
    // The parity is stored in lower case, so toString() always gives the lower-case letter, as in
    // "19200,n,8,1".
    const QString parity = parts[1].trimmed().toLower();
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity[0]))
        return std::nullopt;
    s.parity = parity[0];
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 4 || s.dataBits > 8)
        return std::nullopt;
    s.stopBits = parts[3].trimmed();
    if (s.stopBits != u"1" && s.stopBits != u"1.5" && s.stopBits != u"2")
        return std::nullopt;
    return s;
}

QString PortSettings::toString() const
{
    return QStringLiteral("%1,%2,%3,%4").arg(speed).arg(parity).arg(dataBits).arg(stopBits);
}
