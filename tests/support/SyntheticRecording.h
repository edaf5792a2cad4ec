#pragma once

#include "recording/RecordingFormat.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <cmath>
#include <functional>

// Session recordings of an engine whose every reading is known: stretches held in one cell
// (warm and steady, cold, or in a fuel cut), at 3000 RPM and a fixed step between records, the
// air/fuel ratio of each cell given, read after a transport lag and with normal noise.
namespace SyntheticRecording {

struct Stretch
{
    enum Kind { Good, Cold, FuelCut } kind = Good;
    int cell = 0; // row r, column c at 16 r + c
    int records = 80;
};

// The ratio read at t is that of the cell at t - lag (the sensor's lean end, 22, in a fuel
// cut); the injector is off and the throttle closed in a fuel cut, the water cold in a cold
// stretch.
inline QByteArray csv(const QList<Stretch> &stretches, double lagMs, double noise,
                      const std::function<double(int cell)> &afrOf, double stepMs = 50,
                      quint32 seed = 42)
{
    struct State
    {
        Stretch::Kind kind;
        int cell;
    };
    QList<State> states;
    for (const Stretch &s : stretches)
        for (int i = 0; i < s.records; ++i)
            states.append({s.kind, s.cell});
    QRandomGenerator random(seed);
    const qsizetype lag = std::lround(lagMs / stepMs);
    QByteArray text = RecordingFormat::headerRow().toUtf8() + "\r\n";
    text.reserve(text.size() + states.size() * 72);
    for (qsizetype i = 0; i < states.size(); ++i) {
        const State &now = states[i];
        const State &then = states[qMax<qsizetype>(0, i - lag)];
        double afr = then.kind == Stretch::FuelCut ? 22.0 : afrOf(then.cell);
        if (noise > 0) {
            // Box-Muller: a normal deviate from two uniform ones.
            const double u1 = 1 - random.generateDouble(), u2 = random.generateDouble();
            afr += noise * std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
        }
        const bool cut = now.kind == Stretch::FuelCut;
        // time_ms, rpm, load, load_unit, tps_pct, timing_deg, injector_ms, water_c, air_c,
        // battery_v, afr, aux1_ms, status, errors, rpm_site, load_site, ecu_type, config_byte,
        // load_scale
        text += QByteArray::number(qint64(std::llround(double(i) * stepMs))) + ",3000,-8,Hg," +
                (cut ? "0" : "30") + ",20," + (cut ? "0" : "3.2") + ',' +
                (now.kind == Stretch::Cold ? "35" : "85") + ",30,13.8," +
                QByteArray::number(afr, 'f', 2) + ",,\"\",\"\"," +
                QByteArray::number(now.cell / 16 + 1) + ',' +
                QByteArray::number(now.cell % 16 + 1) + ",\"A\",0,\r\n";
    }
    return text;
}

} // namespace SyntheticRecording
