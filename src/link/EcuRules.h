#pragma once

#include <QChar>
#include <QString>

// What the ECU's type letter (the first character of every screen) allows, and the rule for
// map transfers that every road to them shares.
namespace EcuRules {

// The types this terminal knows how to decode: '0' to 'A'.
constexpr bool known(QChar type)
{
    return type >= u'0' && type <= u'A';
}

// The types whose maps can be read and burned.
constexpr bool hasMapTransfer(QChar type)
{
    return type == u'A' || type == u'6' || type == u'4';
}

// Maps are read and burned only with the engine stopped; what the tuner is told otherwise.
inline QString engineRunningForMaps()
{
    return QStringLiteral("Turn Engine off before saving & loading maps.");
}

} // namespace EcuRules
