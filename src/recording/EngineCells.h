#pragma once

#include <QStringList>

#include <array>

struct RecordingData;

// Where the engine ran in the fuel map during a recording or a stretch of it: for each of the
// 16 × 16 cells (RPM site by load site) the time spent there and the mean air/fuel ratio of
// its records. A record counts for the time to the next one; a gap longer than a second (a
// pause in the stream) counts as one second.
class EngineCells
{
public:
    static constexpr int sites = 16;
    static constexpr double longestStepMs = 1000;

    // Records [from, to] (the whole recording by default).
    static EngineCells of(const RecordingData &data, qsizetype from = 0, qsizetype to = -1);

    // The fuel map's site labels as the ECU that made the recording named them at a record;
    // empty lists when the recording does not say (files made before it did).
    struct Labels
    {
        QStringList rpm, load;
    };
    static Labels labelsAt(const RecordingData &data, qsizetype record);

    // Sites from 1; 0 ms for a cell never visited.
    double timeMs(int rpmSite, int loadSite) const { return m_time[index(rpmSite, loadSite)]; }
    bool visited(int rpmSite, int loadSite) const { return records(rpmSite, loadSite) > 0; }
    int records(int rpmSite, int loadSite) const { return m_records[index(rpmSite, loadSite)]; }
    // NaN when no record there had a ratio.
    double meanAfr(int rpmSite, int loadSite) const;
    double totalMs() const { return m_total; }
    double longestMs() const;
    bool hasCells() const { return m_hasCells; }

private:
    static int index(int rpmSite, int loadSite) { return (rpmSite - 1) * sites + (loadSite - 1); }
    std::array<double, sites * sites> m_time{};
    std::array<double, sites * sites> m_afrSum{};
    std::array<int, sites * sites> m_afrCount{};
    std::array<int, sites * sites> m_records{};
    double m_total = 0;
    bool m_hasCells = false;
};
