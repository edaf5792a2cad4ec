#include "EngineCells.h"

#include "live/Channels.h"
#include "live/LoadLabels.h"
#include "live/PageModel.h"
#include "RecordingData.h"
#include "RecordingFormat.h"

#include <algorithm>
#include <cmath>

EngineCells EngineCells::of(const RecordingData &data, qsizetype from, qsizetype to)
{
    EngineCells cells;
    cells.m_hasCells = !data.rpmSite.empty();
    if (!cells.m_hasCells)
        return cells;
    const int afr = data.channelIndex(Channels::column(Channels::Id::Afr));
    const qsizetype n = to < 0 ? data.size() : std::min(to + 1, data.size());
    for (qsizetype i = std::max<qsizetype>(from, 0); i < n; ++i) {
        const int rpm = data.rpmSite[size_t(i)];
        const int load = data.loadSite[size_t(i)];
        if (rpm < 1 || rpm > sites || load < 1 || load > sites)
            continue;
        // Up to the next record, even when that one is past the stretch: only the recording's
        // last record has no time of its own.
        const double step =
            i + 1 < data.size()
                ? std::min(data.timeMs[size_t(i + 1)] - data.timeMs[size_t(i)], longestStepMs)
                : 0;
        const int at = index(rpm, load);
        cells.m_time[at] += step;
        cells.m_total += step;
        ++cells.m_records[at];
        if (afr >= 0) {
            const float ratio = data.channels[size_t(afr)].values[size_t(i)];
            if (!std::isnan(ratio)) {
                cells.m_afrSum[at] += ratio;
                ++cells.m_afrCount[at];
            }
        }
    }
    return cells;
}

EngineCells::Labels EngineCells::labelsAt(const RecordingData &data, qsizetype record)
{
    // The last setup up to the record with a known configuration byte.
    const RecordingData::Setup *setup = data.setupAt(record);
    while (setup && setup->configByte < 0)
        setup = setup == data.setups.data() ? nullptr : setup - 1;
    if (!setup)
        return {};
    const QChar ecuType = setup->ecuType.isEmpty() ? QChar() : setup->ecuType.at(0);
    const bool extended = setup->loadScale == QStringView(RecordingFormat::extendedLoadScale);
    // As the table view labels the grid: its screen ("z") is not one that loads by throttle.
    return {PageModel::siteLabels(PageModel::Sites::Rpm, setup->configByte, {}),
            LoadLabels::labelsFor(ecuType, setup->configByte & 3, false, extended)};
}

double EngineCells::meanAfr(int rpmSite, int loadSite) const
{
    const int at = index(rpmSite, loadSite);
    return m_afrCount[at] > 0 ? m_afrSum[at] / m_afrCount[at] : std::nan("");
}

double EngineCells::longestMs() const
{
    return *std::max_element(m_time.begin(), m_time.end());
}
