#pragma once

#include "recording/RecordingFormat.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <cmath>
#include <functional>
#include <optional>

// Session recordings of an engine whose every reading is known: stretches held in one cell
// (warm and steady, cold, or in a fuel cut), at 3000 RPM unless a stretch moves it, a fixed
// step between records unless the stream pauses before a stretch, the air/fuel ratio of each
// cell given, read after a transport lag (in records) and with normal noise; made on one
// engine setup, or (an older recording) without saying which.
namespace SyntheticRecording {

struct Stretch
{
    enum Kind { Good, Cold, FuelCut } kind = Good;
    int cell = 0; // row r, column c at 16 r + c
    int records = 80;
    // The RPM, the throttle and the ratio the sensor reads (after the lag) at the stretch's
    // k-th record, when given (3000 RPM, 30 %, the cell's ratio when not).
    std::function<double(int k)> rpm = {};
    std::function<double(int k)> tps = {};
    std::function<double(int k)> afr = {};
    // The stream stops this long before the stretch's first record.
    double pauseBeforeMs = 0;
};

struct Setup
{
    QByteArray ecuType = "A";
    int configByte = 0;
    QByteArray loadScale = {};
};

// The ratio read at t is that of the cell at t - lag (the sensor's lean end, 22, in a fuel
// cut); the injector is off and the throttle closed in a fuel cut, the water cold in a cold
// stretch. `setup` nothing: a recording without the setup columns.
inline QByteArray csv(const QList<Stretch> &stretches, double lagMs, double noise,
                      const std::function<double(int cell)> &afrOf, double stepMs = 50,
                      quint32 seed = 42, const std::optional<Setup> &setup = Setup())
{
    struct State
    {
        Stretch::Kind kind;
        int cell;
        double rpm, tps, afr; // afr: NaN for the cell's own
        double ms;
    };
    QList<State> states;
    double ms = 0;
    for (const Stretch &s : stretches)
        for (int i = 0; i < s.records; ++i) {
            ms += states.isEmpty() ? 0 : stepMs + (i == 0 ? s.pauseBeforeMs : 0);
            states.append({s.kind, s.cell, s.rpm ? s.rpm(i) : 3000.0, s.tps ? s.tps(i) : 30.0,
                           s.afr ? s.afr(i) : std::nan(""), ms});
        }
    QRandomGenerator random(seed);
    const qsizetype lag = std::lround(lagMs / stepMs);
    QByteArray text = setup ? RecordingFormat::headerRow().toUtf8()
                            : RecordingFormat::headerRow().section(u',', 0, -4).toUtf8();
    text += "\r\n";
    const QByteArray setupFields = setup ? ",\"" + setup->ecuType + "\"," +
                                               QByteArray::number(setup->configByte) + ',' +
                                               setup->loadScale
                                         : QByteArray();
    text.reserve(text.size() + states.size() * 72);
    for (qsizetype i = 0; i < states.size(); ++i) {
        const State &now = states[i];
        const State &then = states[qMax<qsizetype>(0, i - lag)];
        double afr = then.kind == Stretch::FuelCut ? 22.0
                     : std::isnan(then.afr)        ? afrOf(then.cell)
                                                   : then.afr;
        if (noise > 0) {
            // Box-Muller: a normal deviate from two uniform ones.
            const double u1 = 1 - random.generateDouble(), u2 = random.generateDouble();
            afr += noise * std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
        }
        const bool cut = now.kind == Stretch::FuelCut;
        // time_ms, rpm, load, load_unit, tps_pct, timing_deg, injector_ms, water_c, air_c,
        // battery_v, afr, aux1_ms, status, errors, rpm_site, load_site, ecu_type, config_byte,
        // load_scale
        text += QByteArray::number(qint64(std::llround(now.ms))) + ',' +
                QByteArray::number(now.rpm, 'f', 0) + ",-8,Hg," +
                (cut ? "0" : QByteArray::number(now.tps)) + ",20," + (cut ? "0" : "3.2") + ',' +
                (now.kind == Stretch::Cold ? "35" : "85") + ",30,13.8," +
                QByteArray::number(afr, 'f', 2) + ",,\"\",\"\"," +
                QByteArray::number(now.cell / 16 + 1) + ',' +
                QByteArray::number(now.cell % 16 + 1) + setupFields + "\r\n";
    }
    return text;
}

} // namespace SyntheticRecording
