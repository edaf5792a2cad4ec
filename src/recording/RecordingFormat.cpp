#include "RecordingFormat.h"

#include "live/Channels.h"
#include "live/LiveValues.h"
#include "logging/LogFormat.h"

namespace RecordingFormat {

QStringList columns()
{
    namespace Column = Channels::Column;
    return QStringList{QLatin1String(Column::timeMs)} + LogFormat::csvColumns() +
           QStringList{QLatin1String(Column::rpmSite), QLatin1String(Column::loadSite),
                       QLatin1String(Column::ecuType), QLatin1String(Column::configByte),
                       QLatin1String(Column::loadScale)};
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
    if (const Channels::Channel *channel = Channels::ofColumn(column))
        return {QLatin1String(channel->name), QString::fromUtf16(channel->unit)};
    return {column, QString()};
}

} // namespace RecordingFormat
