#include "RecordingExport.h"

#include "common/NumberFormat.h"
#include "live/Channels.h"
#include "logging/LogFormat.h"
#include "RecordingData.h"
#include "RecordingFormat.h"

#include <QSaveFile>

#include <cmath>

namespace RecordingExport {

namespace {

// A column name as one header cell: as it stands when it can be, quoted (and on one line) when
// it holds a comma, a quote or a line break.
QString headerCell(const QString &name)
{
    for (const QChar c : {u',', u'"', u'\r', u'\n'})
        if (name.contains(c))
            return LogFormat::csvQuoted(name);
    return name;
}

} // namespace

QByteArray csv(const RecordingData &data, qsizetype from, qsizetype to)
{
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, data.size() - 1);
    const bool sites = !data.rpmSite.empty();
    namespace Column = Channels::Column;
    // A log that does not say its timing counts its rows, as its own CSV does: a time would be
    // one it never had.
    const bool counted = data.timeInRecords;
    QStringList header{counted ? QLatin1String(RecordingFormat::recordColumn)
                               : QLatin1String(Column::timeMs)};
    for (const RecordingData::Channel &channel : data.channels)
        header << headerCell(channel.column);
    header << QLatin1String(Column::loadUnit) << QLatin1String(Column::status)
           << QLatin1String(Column::errors);
    if (sites)
        header << QLatin1String(Column::rpmSite) << QLatin1String(Column::loadSite);
    const bool setups = !data.setups.empty();
    if (setups)
        header << QLatin1String(Column::ecuType) << QLatin1String(Column::configByte)
               << QLatin1String(Column::loadScale);
    const bool start = data.start.isValid();
    if (start)
        header << RecordingFormat::startColumn(data.start);
    QByteArray out = header.join(u',').toUtf8() + "\r\n";
    // A word as one quoted cell (a data log's words may hold line breaks, a row may not).
    const auto word = [&](const std::vector<quint16> &ids, qsizetype i) {
        return LogFormat::csvQuoted(ids.empty() ? QString() : data.words.value(ids[size_t(i)]));
    };
    for (qsizetype i = from; i <= to; ++i) {
        const double ms = data.timeMs[size_t(i)];
        QString row = counted ? QString::number(std::llround(ms / RecordingData::countedStepMs) + 1)
                              : RecordingFormat::timeText(ms);
        for (const RecordingData::Channel &channel : data.channels) {
            const float v = channel.values[size_t(i)];
            row += u',' + (std::isnan(v) ? QString() : shortestFloatText(v));
        }
        row += u',' + word(data.loadUnit, i) + u',' + word(data.status, i) + u',' +
               word(data.errors, i);
        if (sites)
            row += u',' + QString::number(data.rpmSite[size_t(i)]) + u',' +
                   QString::number(data.loadSite[size_t(i)]);
        if (setups) {
            const RecordingData::Setup *setup = data.setupAt(i);
            row +=
                u',' + LogFormat::csvQuoted(setup ? setup->ecuType : QString()) + u',' +
                (setup && setup->configByte >= 0 ? QString::number(setup->configByte) : QString()) +
                u',' + LogFormat::csvQuoted(setup ? setup->loadScale : QString());
        }
        if (start)
            row += u','; // the start's column has no cells
        out += row.toUtf8() + "\r\n";
    }
    return out;
}

bool writeCsv(const RecordingData &data, qsizetype from, qsizetype to, const QString &path,
              QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv(data, from, to)) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace RecordingExport
