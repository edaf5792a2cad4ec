#include "RecordingFormat.h"

#include "live/Channels.h"
#include "live/LiveValues.h"
#include "logging/LogFormat.h"

#include <QRegularExpression>

#include <cmath>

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

QString row(double ms, const LiveValues &values, bool extendedScale)
{
    const QStringList fields = LogFormat::loggerFields(values);
    return timeText(ms) + u',' + LogFormat::csvCells(LogFormat::recordOf(fields)).join(u',') +
           u',' + QString::number(values.runningPage) + u',' +
           QString::number(values.runningRefPoint) + u',' + LogFormat::csvQuoted(values.ecuType) +
           u',' + QString::number(values.configByte) + u',' +
           (extendedScale ? QString::fromUtf16(extendedLoadScale) : QString());
}

QString timeText(double ms)
{
    QString text = QString::number(std::round(ms * 1000) / 1000, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

QString startColumn(const QDateTime &start)
{
    // With its offset from UTC, so the time of day reads as it was where it was recorded.
    return QLatin1String(startPrefix) +
           start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QDateTime startOf(QStringView column)
{
    if (!column.startsWith(QLatin1String(startPrefix)))
        return {};
    const QDateTime start = QDateTime::fromString(
        column.mid(qsizetype(sizeof startPrefix) - 1).toString(), Qt::ISODateWithMs);
    return start.isValid() ? start.toOffsetFromUtc(start.offsetFromUtc()) : QDateTime();
}

QDateTime startOfFileName(const QString &fileName)
{
    static const QRegularExpression named(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(_\\d+)?\\.csv$"));
    const QRegularExpressionMatch match = named.match(fileName);
    if (!match.hasMatch())
        return {};
    const QDateTime local =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    return local.isValid() ? local.toOffsetFromUtc(local.offsetFromUtc()) : QDateTime();
}

ColumnLabel labelOf(const QString &column)
{
    if (const Channels::Channel *channel = Channels::ofColumn(column))
        return {QLatin1String(channel->name), QString::fromUtf16(channel->unit)};
    return {column, QString()};
}

} // namespace RecordingFormat
