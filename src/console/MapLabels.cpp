/*
 * Picks one of four fixed 16-label RPM sets from bits 2-3 of the configuration byte. Table rows,
 * chart series and RPM readouts each map those bits to a set in their own way.
 */
#include "MapLabels.h"

namespace MapLabels {

namespace {

QStringList rowSet(int rpmRange)
{
    // The mask keeps bits 2-3, so only 0 reaches the default set.
    switch (rpmRange & 12) {
    case 4:
        return {"Idle", "1000", "1500", "2000", "2500", "3000",  "3500",  "Load",
                "5000", "6000", "7000", "8000", "9000", "10000", "11000", "12000"};
    case 8:
        return {"1000", "2000", "3000", "4000", "4500", "5000", "5500", "Load",
                "6500", "7000", "7500", "8000", "8500", "9000", "9500", "10000"};
    case 12:
        return {"Idle", "1000", "1500", "2000", "2500", "3000", "3500", "Load",
                "4500", "5000", "5500", "6000", "6500", "7000", "7500", "8000"};
    default:
        return {"Idle", "1000", "1500", "2000", "2500", "3000", "3500", "Load",
                "4500", "5000", "5500", "6000", "6500", "7000", "8000", "9000"};
    }
}

} // namespace

QStringList tableRows(int configByte)
{
    return rowSet(configByte & 12);
}

QString tableRowRight(int configByte, int row)
{
    return row == 1 ? QStringLiteral("Aux") : tableRows(configByte).value(row - 1);
}

QStringList chartSeries(QChar ecuType, int configByte)
{
    if (ecuType == u'A')
        return rowSet(configByte & 12);
    // Other ECU types never get the value-12 set: with both bits set, bit 2 wins and the value-4
    // set is used.
    return rowSet((configByte & 4) ? 4 : (configByte & 8) ? 8 : 0);
}

QStringList rpmReadouts(int configByte)
{
    // Here bit 3 is tested first, so both bits give the 1000..10000 texts, unlike chartSeries.
    // These texts use upper-case IDLE and LOAD.
    if (configByte & 8)
        return {"1000", "2000", "3000", "4000", "4500", "5000", "5500", "LOAD",
                "6500", "7000", "7500", "8000", "8500", "9000", "9500", "10000"};
    if (configByte & 4)
        return {"IDLE", "1000", "1500", "2000", "2500", "3000",  "3500",  "LOAD",
                "5000", "6000", "7000", "8000", "9000", "10000", "11000", "12000"};
    return {"IDLE", "1000", "1500", "2000", "2500", "3000", "3500", "LOAD",
            "4500", "5000", "5500", "6000", "6500", "7000", "8000", "9000"};
}

} // namespace MapLabels
