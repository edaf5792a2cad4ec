#pragma once

#include "link/EcuRules.h"

#include <QString>

// What the ECU's screens last said before the line went to transfer mode: the engine's RPM and
// the ECU's type letter. Nothing is known when no screen came since the line opened (the
// firmware window opened by a click on the programmer display takes the line at once).
struct EcuStanding
{
    bool known = false;
    int rpm = 0;
    QString type;
};

// The rules of map transfers, for every road: the engine stopped, and an ECU of a type that
// has map transfer.
namespace MapTransferRules {

// Why a standing that is not known cannot be checked.
inline QString unknownReason()
{
    return QStringLiteral("No screen came from the E.C.U. before the line went to transfer mode, "
                          "so the terminal cannot see that the engine is stopped and that this "
                          "E.C.U. type has map transfer.");
}

// Why the ECU's maps may not be burned now, in a tuner's words; empty when they may. A
// standing that is not known is refused too: `unknownAllowed` when a person has said the
// engine is stopped.
inline QString refusal(const EcuStanding &standing, bool unknownAllowed = false)
{
    if (!standing.known)
        return unknownAllowed ? QString() : unknownReason();
    if (standing.rpm != 0)
        return EcuRules::engineRunningForMaps();
    if (standing.type.size() != 1 || !EcuRules::hasMapTransfer(standing.type.at(0)))
        return QStringLiteral("The E.C.U. is of type \"%1\", which has no map transfer.")
            .arg(standing.type);
    return QString();
}

} // namespace MapTransferRules
