#include "RecordingFormat.h"

#include "live/LiveValues.h"
#include "logging/LogFormat.h"

namespace RecordingFormat {

QStringList columns()
{
    return QStringList{QStringLiteral("time_ms")} + LogFormat::csvColumns() +
           QStringList{QStringLiteral("rpm_site"), QStringLiteral("load_site"),
                       QStringLiteral("ecu_type"), QStringLiteral("config_byte"),
                       QStringLiteral("load_scale")};
}

QString headerRow()
{
    return columns().join(u',');
}

QString row(qint64 ms, const LiveValues &values, bool extendedScale)
{
    const QStringList fields = LogFormat::loggerFields(values);
    return QString::number(ms) + u',' +
           LogFormat::csvCells(LogFormat::recordOf(fields)).join(u',') + u',' +
           QString::number(values.runningPage) + u',' + QString::number(values.runningRefPoint) +
           u',' + LogFormat::csvQuoted(values.ecuType) + u',' + QString::number(values.configByte) +
           u',' + (extendedScale ? QString::fromUtf16(extendedLoadScale) : QString());
}

ColumnLabel labelOf(const QString &column)
{
    static const struct
    {
        const char *column, *name;
        const char16_t *unit;
    } labels[] = {
        {"rpm", "RPM", u"rpm"},
        // Vacuum in inHg below zero, boost in psi above, as the ECU shows the load.
        {"load", "Load", u"psi / \u2212inHg"},
        {"tps_pct", "TPS", u"%"},
        {"timing_deg", "Timing", u"\u00B0"},
        {"injector_ms", "Injector", u"ms"},
        {"water_c", "Water", u"\u00B0C"},
        {"air_c", "Air", u"\u00B0C"},
        {"battery_v", "Battery", u"V"},
        {"afr", "AFR", u"a/f"},
        {"aux1_ms", "Aux 1", u"ms"},
        {"rpm_site", "RPM site", u""},
        {"load_site", "Load site", u""},
    };
    for (const auto &label : labels)
        if (column == QLatin1String(label.column))
            return {QLatin1String(label.name), QString::fromUtf16(label.unit)};
    return {column, QString()};
}

} // namespace RecordingFormat
