#pragma once

#include <QString>
#include <QStringView>

#include <array>

struct LiveValues;

// Every channel the terminal records or shows, named once: its column in the CSV files (the
// data log's export, the session recordings, the command line's lines), its name and unit in
// a viewer, the unit as the data log's text spells it after a value ("95°c", "13.8v"), and how
// its value is read from the live values. Every file writes the channels in this order; the
// data log's record maps its fields to them at its own edge (LogRecord). Adding a channel is a
// row here and the field its decoder fills, plus what shows it.
namespace Channels {

enum class Id { Rpm, Load, Tps, Timing, Injector, Water, Air, Battery, Afr, Aux1 };
inline constexpr int count = 10;

struct Channel
{
    Id id;
    const char *column;                 // "water_c"
    const char *name;                   // "Water"
    const char16_t *unit;               // "°C": as a viewer shows it
    const char16_t *fileUnit;           // "°c": as the data log writes it
    double (*live)(const LiveValues &); // the value now, in its unit; NaN when there is none
};

const std::array<Channel, count> &all();
const Channel &of(Id id);
// The channel of a CSV column; null for any other column.
const Channel *ofColumn(QStringView column);

QString column(Id id);
QString unit(Id id);
QString fileUnit(Id id);
// The value of a channel now; NaN when its field holds no number (a sensor not fitted).
double liveValue(Id id, const LiveValues &values);

// One row of every channel, in the table's order, as the files record it: the values (NaN for
// none), the word of the load's unit, and the status and error words. The words are views
// into what the row was made from, valid while that is.
struct Row
{
    std::array<double, count> values{};
    QStringView loadUnit; // "psi", "inHg" or nothing
    QStringView status;
    QStringView errors;
};
Row rowOf(const LiveValues &values);
// The load unit's word of a load text ("8psi" -> "psi", "-10 Hg" -> "inHg", else nothing).
QStringView loadUnitWord(QStringView loadText);

// The columns beside the channels: the record's words, then what a session recording adds
// (the time since it started, the running cell, and what names the fuel map's sites).
namespace Column {
inline constexpr char loadUnit[] = "load_unit";
inline constexpr char status[] = "status";
inline constexpr char errors[] = "errors";
inline constexpr char timeMs[] = "time_ms";
inline constexpr char rpmSite[] = "rpm_site";
inline constexpr char loadSite[] = "load_site";
inline constexpr char ecuType[] = "ecu_type";
inline constexpr char configByte[] = "config_byte";
inline constexpr char loadScale[] = "load_scale";
} // namespace Column

} // namespace Channels
