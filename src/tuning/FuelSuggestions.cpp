#include "FuelSuggestions.h"

#include "live/Channels.h"
#include "recording/RecordingData.h"
#include "SteadyWindow.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace FuelSuggestions {

namespace {

constexpr int sites = SuggestionReport::sites;

struct Columns
{
    const std::vector<float> *afr = nullptr, *rpm = nullptr, *tps = nullptr, *water = nullptr,
                             *injector = nullptr;
};

const std::vector<float> *column(const RecordingData &data, Channels::Id channel)
{
    const int at = data.channelIndex(Channels::column(channel));
    return at >= 0 ? &data.channels[size_t(at)].values : nullptr;
}

float valueAt(const std::vector<float> *values, qsizetype record)
{
    return values ? (*values)[size_t(record)] : std::nanf("");
}

// The columns the warm and steady gates read that a recording lacks ("water_c, tps_pct"):
// without them every sample would pass those gates.
QString missingGateColumns(const RecordingData &data)
{
    using Channels::Id;
    QStringList missing;
    for (const Id id : {Id::Water, Id::Rpm, Id::Tps})
        if (!column(data, id))
            missing << Channels::column(id);
    return missing.join(QStringLiteral(", "));
}

// The samples of each cell that passed every gate, with the time they cover.
struct Evidence
{
    std::array<std::vector<float>, sites * sites> afr;
    std::array<double, sites * sites> ms{};
};

class Attribution
{
public:
    Attribution(const RecordingData &data, const Columns &columns, const SuggestionOptions &options)
        : m_data(data), m_c(columns), m_o(options),
          m_window(data.timeMs, columns.rpm, columns.tps, options)
    {
    }

    void run(Evidence &evidence, SuggestionReport &report)
    {
        const qsizetype n = m_data.size();
        const std::vector<double> &time = m_data.timeMs;
        qsizetype at = 0;         // the record whose cell a sample belongs to
        qsizetype afterPause = 0; // the first record after the last pause up to the sample
        for (qsizetype i = 0; i < n; ++i) {
            if (m_window.pauseBefore(i))
                afterPause = i;
            const double moment = time[size_t(i)] - m_o.delayMs;
            while (at + 1 < n && time[size_t(at + 1)] <= moment)
                ++at;
            const int rpmSite = m_data.rpmSite[size_t(at)];
            const int loadSite = m_data.loadSite[size_t(at)];
            // Nothing is known of the engine before the recording, nor across a pause in it.
            if (time[size_t(at)] > moment || at < afterPause || rpmSite < 1 || rpmSite > sites ||
                loadSite < 1 || loadSite > sites) {
                ++report.withoutCell;
                continue;
            }
            m_window.moveTo(at);
            const size_t cell = size_t((rpmSite - 1) * sites + (loadSite - 1));
            const float afr = valueAt(m_c.afr, i);
            const int gate = gateOf(at, i, afr);
            if (gate < SuggestionReport::gateCount) {
                ++report.cells[cell].gated[size_t(gate)];
                ++report.gated[size_t(gate)];
                continue;
            }
            evidence.afr[cell].push_back(afr);
            // A sample counts for the time to the next one; before a pause, as at the end, for
            // none: the stream says nothing of how long it held.
            evidence.ms[cell] += i + 1 < n && !m_window.pauseBefore(i + 1)
                                     ? time[size_t(i + 1)] - time[size_t(i)]
                                     : 0;
        }
    }

private:
    // The first gate the sample at `sample`, attributed to the record `at`, fails (gateCount
    // when it passes all).
    int gateOf(qsizetype at, qsizetype sample, float afr)
    {
        // A water left blank is not known to be warm: a cold engine's enrichment would take
        // fuel out of the warm map.
        const float water = valueAt(m_c.water, at);
        if (std::isnan(water) || water < m_o.minWaterC)
            return SuggestionReport::Cold;
        // The injectors off when the sample was burned (a short cut reads lean one delay
        // later, the injectors on again) or when it was read; or the overrun: a closed
        // throttle above idle while the RPM falls (a warm idle above the limit is no cut).
        const bool injectorOff =
            valueAt(m_c.injector, at) == 0.0f || valueAt(m_c.injector, sample) == 0.0f;
        const bool overrun = valueAt(m_c.tps, at) <= m_o.closedTpsPct &&
                             valueAt(m_c.rpm, at) > m_o.idleRpm && m_window.rpmFalling();
        if (injectorOff || overrun)
            return SuggestionReport::FuelCut;
        if (afr >= m_o.sensorLeanEnd)
            return SuggestionReport::LeanEnd;
        if (std::isnan(afr) || afr <= m_o.sensorRichEnd)
            return SuggestionReport::AfrOutOfRange;
        if (!m_window.steady())
            return SuggestionReport::NotSteady;
        return SuggestionReport::gateCount;
    }

    const RecordingData &m_data;
    const Columns m_c;
    const SuggestionOptions &m_o;
    SteadyWindow m_window;
};

double median(std::vector<float> &values)
{
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + qsizetype(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + qsizetype(middle));
    return (lower + upper) / 2;
}

QString gatedText(const SuggestionReport::Cell &cell)
{
    QStringList parts;
    for (int g = 0; g < SuggestionReport::gateCount; ++g)
        if (cell.gated[size_t(g)])
            parts << QStringLiteral("%1 %2")
                         .arg(cell.gated[size_t(g)])
                         .arg(SuggestionReport::gateName(SuggestionReport::Gate(g)));
    return parts.join(QStringLiteral("; "));
}

void suggest(SuggestionReport::Cell &cell, std::vector<float> &afr, double ms,
             const SuggestionOptions &options)
{
    cell.samples = int(afr.size());
    cell.seconds = ms / 1000;
    const int gated = cell.gatedTotal();
    const QString gatedNote =
        gated ? QStringLiteral(" (%1 gated: %2)").arg(gated).arg(gatedText(cell)) : QString();
    if (cell.samples == 0) {
        cell.reason =
            gated ? QStringLiteral("all %1 samples gated: %2").arg(gated).arg(gatedText(cell))
                  : QStringLiteral("no samples");
        return;
    }
    cell.medianAfr = median(afr);
    if (cell.samples < options.minSamples) {
        cell.reason =
            QStringLiteral("too few samples (%1 of %2)").arg(cell.samples).arg(options.minSamples) +
            gatedNote;
        return;
    }
    if (cell.seconds < options.minSeconds) {
        cell.reason = QStringLiteral("too short (%1 s of %2 s)")
                          .arg(cell.seconds, 0, 'f', 2)
                          .arg(options.minSeconds) +
                      gatedNote;
        return;
    }
    if (cell.oldValue == 0) {
        cell.reason = QStringLiteral("the value is 0: there is no fuel to scale");
        return;
    }
    const double wanted = cell.oldValue * cell.medianAfr / cell.target;
    const double limit = options.maxChangePct / 100;
    double lowest = std::ceil(cell.oldValue * (1 - limit) - 1e-9);
    double highest = std::floor(cell.oldValue * (1 + limit) + 1e-9);
    // A band narrower than a step would hold a small value for ever: a cell that wants a whole
    // step or more moves one step.
    if (limit > 0 && wanted <= cell.oldValue - 1)
        lowest = std::min(lowest, cell.oldValue - 1.0);
    if (limit > 0 && wanted >= cell.oldValue + 1)
        highest = std::max(highest, cell.oldValue + 1.0);
    const double rounded = std::round(wanted);
    const double held = std::clamp(rounded, std::min(lowest, double(cell.oldValue)),
                                   std::max(highest, double(cell.oldValue)));
    // A cell that has fuel keeps some: 0 would leave the engine none there.
    cell.newValue = int(std::clamp(held, 1.0, 255.0));
    cell.limited = rounded != *cell.newValue;
    // The bound that holds the value names it: 1 or 255 wherever the pass's limit lies
    // beyond it.
    if (*cell.newValue != held)
        cell.reason = QStringLiteral("limited to %1 (wanted %2)").arg(*cell.newValue).arg(rounded);
    else if (cell.limited && std::abs(held - cell.oldValue) == 1 && cell.oldValue * limit < 1)
        cell.reason = QStringLiteral("limited to one step a pass (wanted %1)").arg(rounded);
    else if (cell.limited)
        cell.reason = QStringLiteral("limited to %1 % a pass (wanted %2)")
                          .arg(options.maxChangePct)
                          .arg(rounded);
}

// The one engine setup of the pooled recordings into the report, with the sites' labels; a
// recording whose setup changes, and recordings that disagree, are problems.
void poolSetup(const std::vector<std::pair<QString, const RecordingData *>> &usable,
               SuggestionReport &report)
{
    std::vector<std::pair<QString, std::optional<EngineSetup>>> told;
    for (const auto &[name, data] : usable) {
        QString changed;
        std::optional<EngineSetup> setup = EngineSetup::of(*data, &changed);
        if (!changed.isEmpty())
            report.problems << QStringLiteral("%1: %2; a suggestion is for one engine setup")
                                   .arg(name, changed);
        else
            told.emplace_back(name, std::move(setup));
    }
    for (size_t k = 1; k < told.size(); ++k) {
        const auto &[firstName, first] = told.front();
        const auto &[name, setup] = told[k];
        if (first && setup) {
            const QString difference = first->differenceFrom(*setup);
            if (!difference.isEmpty())
                report.problems << QStringLiteral("%1 and %2 were recorded on different setups "
                                                  "(%3): recordings are pooled only when their "
                                                  "E.C.U. type and configuration agree")
                                       .arg(firstName, name, difference);
        } else if (first || setup) {
            report.problems << QStringLiteral("%1 says which E.C.U. made it (%2) and %3 does "
                                              "not: recordings are pooled only when their "
                                              "E.C.U. type and configuration agree")
                                   .arg(first ? firstName : name, (first ? *first : *setup).text(),
                                        first ? name : firstName);
        }
    }
    if (!told.empty())
        report.setup = told.front().second;
    for (int site = 1; site <= sites; ++site) {
        report.rpmLabels << QString::number(site);
        report.loadLabels << QString::number(site);
    }
    if (report.setup) {
        report.rpmLabels = report.setup->rpmLabels();
        report.loadLabels = report.setup->loadLabels();
    }
}

// A target given that asks for leaner than the standard at a boost site (a uniform 14.7, a
// table kept from before the standard knew the boost sites, one made for another engine) aims
// the suggestions in boost cells leaner than a boosted engine should run: it is honoured, and
// said where it is suggested to.
QString leanUnderBoost(const SuggestionReport &report)
{
    const TargetAfrTable standard =
        report.setup ? TargetAfrTable::standard(report.loadLabels) : TargetAfrTable::standard();
    QStringList leaner;
    for (int column = 0; column < sites; ++column) {
        const bool boost = report.setup
                               ? report.loadLabels.value(column).contains(QLatin1String("psi"))
                               : column + 1 >= TargetAfrTable::firstPossibleBoostSite();
        double leanest = 0;
        for (int row = 0; boost && row < sites; ++row) {
            const SuggestionReport::Cell &cell = report.cell(row, column);
            if (cell.newValue && cell.target > standard.at(row, column) + 1e-9)
                leanest = std::max(leanest, cell.target);
        }
        if (leanest > 0)
            leaner << QStringLiteral("%1 (%2 where the standard is %3)")
                          .arg(report.loadSite(column))
                          .arg(leanest)
                          .arg(standard.at(0, column));
    }
    if (leaner.isEmpty())
        return {};
    return QStringLiteral("Caution: the target is leaner than the standard under boost at %1: "
                          "the suggestions there aim leaner than a boosted engine should run")
        .arg(leaner.join(QStringLiteral(", ")));
}

} // namespace

SuggestionReport compute(const std::vector<const RecordingData *> &recordings,
                         const QByteArray &block, const std::optional<TargetAfrTable> &target,
                         const SuggestionOptions &options)
{
    SuggestionReport report;
    report.maxChangePct = options.maxChangePct;
    std::vector<std::pair<QString, const RecordingData *>> usable;
    QSet<QString> files;
    for (const RecordingData *data : recordings) {
        const QFileInfo file(data->path);
        const QString name = file.fileName();
        // A file given twice would count each of its samples twice.
        const QString where =
            file.canonicalFilePath().isEmpty() ? file.absoluteFilePath() : file.canonicalFilePath();
        const bool twice = files.contains(where);
        files.insert(where);
        if (twice)
            report.problems
                << QStringLiteral("%1 is given twice: a recording counts once").arg(name);
        else if (data->size() == 0)
            report.problems << QStringLiteral("%1 has no rows: nothing was recorded").arg(name);
        else if (data->rpmSite.empty())
            report.problems << QStringLiteral("%1 has no running cell (%2, %3): "
                                              "it is not a session recording")
                                   .arg(name, QLatin1String(Channels::Column::rpmSite),
                                        QLatin1String(Channels::Column::loadSite));
        else if (!column(*data, Channels::Id::Afr))
            report.problems << QStringLiteral("%1 has no air/fuel ratio (%2)")
                                   .arg(name, Channels::column(Channels::Id::Afr));
        else if (const QString missing = missingGateColumns(*data); !missing.isEmpty())
            report.problems << QStringLiteral("%1 has no %2: the warm and steady gates cannot "
                                              "hold back a cold or changing engine's samples")
                                   .arg(name, missing);
        else
            usable.emplace_back(name, data);
    }
    poolSetup(usable, report);
    // A problem refuses the whole suggestion here, not only where a caller looks: no cell of
    // this report suggests anything.
    if (!report.problems.isEmpty())
        usable.clear();
    Evidence evidence;
    for (const auto &[name, data] : usable) {
        using Channels::Id;
        const Columns columns{column(*data, Id::Afr), column(*data, Id::Rpm),
                              column(*data, Id::Tps), column(*data, Id::Water),
                              column(*data, Id::Injector)};
        report.records += data->size();
        Attribution(*data, columns, options).run(evidence, report);
    }
    const TargetAfrTable table = target         ? *target
                                 : report.setup ? TargetAfrTable::standard(report.loadLabels)
                                                : TargetAfrTable::standard();
    report.targetNote =
        target         ? QStringLiteral("as given")
        : report.setup ? QStringLiteral("standard for %1").arg(report.setup->text())
                       : QStringLiteral("standard, the richest of every E.C.U.: the recordings "
                                        "do not say which E.C.U. made them, so boost is taken "
                                        "from load site %1 on")
                             .arg(TargetAfrTable::firstPossibleBoostSite());
    for (int row = 0; row < sites; ++row)
        for (int column = 0; column < sites; ++column) {
            const size_t at = size_t(row * sites + column);
            SuggestionReport::Cell &cell = report.cells[at];
            cell.target = table.at(row, column);
            cell.oldValue = uchar(block.at(qsizetype(at)));
            suggest(cell, evidence.afr[at], evidence.ms[at], options);
        }
    if (target)
        report.caution = leanUnderBoost(report);
    return report;
}

} // namespace FuelSuggestions
