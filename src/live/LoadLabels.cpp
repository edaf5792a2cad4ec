/*
 * Picks the sixteen load-site labels from fixed tables by ECU letter, sensor-type bits, the
 * throttle flag and the extended scale. choose caches its result behind a valid flag. The flag is
 * cleared by invalidate or by a real change of the extended scale, so repeated screens do not
 * rebuild the list.
 */
#include "LoadLabels.h"

namespace {

// Builds a QStringList from Latin-1 literals, in the order given.
QStringList list(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QLatin1String(t);
    return out;
}

} // namespace

void LoadLabels::choose(QChar ecuType, int mapSensorType, bool byThrottle)
{
    // Once the labels are valid, new arguments are ignored: a different ECU letter or sensor type
    // has no effect until invalidate is called.
    if (m_valid)
        return;
    m_labels = labelsFor(ecuType, mapSensorType, byThrottle, m_extended);
    m_valid = true;
}

void LoadLabels::setExtendedScale(bool on)
{
    // Only a real change clears the flag, so setting the same value keeps the cached labels.
    if (on != m_extended)
        m_valid = false;
    m_extended = on;
}

QStringList LoadLabels::labelsFor(QChar ecuType, int mapSensorType, bool byThrottle, bool extended)
{
    // For ECU 'A', each sensor type has its own full 16-entry table, and byThrottle and extended
    // are not read.
    if (ecuType == u'A') {
        switch (mapSensorType & 3) {
        case 0:
            return list({"28 Hg", "27 Hg", "23 Hg", "19 Hg", "15 Hg", "11 Hg", " 7 Hg", " 4 Hg",
                         " 0 Hg", " 2psi", " 3psi", " 4psi", " 6psi", " 8psi", "10psi", "13psi"});
        case 1:
            return list({"28 Hg", "24 Hg", "18 Hg", "13 Hg", " 5 Hg", " 0 Hg", " 3psi", " 6psi",
                         " 9psi", "11psi", "13psi", "15psi", "17psi", "21psi", "25psi", "29psi"});
        case 2:
            return list({"30 Hg", "23 Hg", "15 Hg", " 7 Hg", " 0 Hg", " 3psi", " 7psi", "11psi",
                         "15psi", "19psi", "22psi", "26psi", "30psi", "33psi", "37psi", "41psi"});
        default:
            return list({"30 Hg", "28 Hg", "27 Hg", "25 Hg", "23 Hg", "21 Hg", "19 Hg", "17_Hg",
                         "15_Hg", "13_Hg", "11_Hg", " 9_Hg", " 7_Hg", " 5_Hg", " 3_Hg", " 0 Hg"});
        }
    }
    // For other ECUs, the low sites are either throttle percent or vacuum, followed by boost.
    // Cases 0 and 1 each give 7 + 9 = 16 labels.
    const QStringList throttle = list({" 0 %", "16 %", "32 %", "48 %", "64 %", "80 %", "96 %"});
    switch (mapSensorType & 3) {
    case 0:
        return (byThrottle
                    ? throttle
                    : list({"30 Hg", "25 Hg", "20 Hg", "15 Hg", "10 Hg", " 5 Hg", " 0 Hg"})) +
               list({" 2psi", " 4psi", " 6psi", " 8psi", "10psi", "14psi", "16psi", "18psi",
                     "20psi"});
    case 1:
        return (byThrottle
                    ? throttle
                    : list({"30 Hg", "24 Hg", "18 Hg", "12 Hg", " 6 Hg", " 0 Hg", " 2psi"})) +
               list({" 4psi", " 8psi", "10psi", "14psi", "16psi", "18psi", "20psi", "24psi",
                     "28psi"});
    case 2: {
        // Only type 2 reads extended. It uses five low labels plus eleven boost labels. With
        // byThrottle, the low part is the first five throttle steps (0 % to 64 %), and extended
        // then changes only the boost part, for example " 5psi".."55psi" instead of "
        // 2psi".."41psi".
        const QStringList low = byThrottle ? throttle.mid(0, 5)
                                : extended ? list({"20 Hg", "15 Hg", "10 Hg", " 5 Hg", " 0 Hg"})
                                           : list({"30 Hg", "24 Hg", "16 Hg", " 8 Hg", " 0 Hg"});
        return low + (extended ? list({" 5psi", "10psi", "15psi", "20psi", "25psi", "30psi",
                                       "35psi", "40psi", "45psi", "50psi", "55psi"})
                               : list({" 2psi", " 6psi", " 9psi", "13psi", "17psi", "21psi",
                                       "25psi", "29psi", "33psi", "37psi", "41psi"}));
    }
    // Type 3 ignores byThrottle and extended and gives one fixed table: vacuum first, then boost.
    default:
        return list({"30 Hg", "26 Hg", "24 Hg", "22 Hg", "19 Hg", "17 Hg", "14 Hg", "12 Hg",
                     "10 Hg", " 7 Hg", " 5 Hg", " 3 Hg", " 0 Hg", "01psi", "02psi", "03psi"});
    }
}
