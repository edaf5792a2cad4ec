/*
 * Keeps a constant table with one Channel per Id. A compile-time check proves the table is in Id
 * order, and lookups rely on that. of() indexes the table directly by id, and ofColumn searches it
 * by CSV column name. rowOf runs every channel's reader into a Row and adds the load unit, status
 * and error words as views into the LiveValues strings. The other functions turn a channel's
 * narrow or UTF-16 literals into QStrings.
 */
#include "Channels.h"

#include "common/TextNumber.h"
#include "LiveValues.h"

namespace Channels {

namespace {

// Each value is the number of the field the decoder filled, as the screen showed it.
// clang-format off
constexpr std::array<Channel, count> channels = {{
    {Id::Rpm, "rpm", "RPM", u"rpm", u"",
     [](const LiveValues &v) { return valueOfText(v.rpmText); }},
    // Vacuum in inHg below zero, boost in psi above, as the ECU shows the load; the data log's
    // load text carries its own unit ("8psi", "-10 Hg").
    {Id::Load, "load", "Load", u"psi / \u2212inHg", u"",
     [](const LiveValues &v) { return valueOfText(v.loadText); }},
    {Id::Tps, "tps_pct", "TPS", u"%", u"%",
     [](const LiveValues &v) { return valueOfText(v.tpsText); }},
    {Id::Timing, "timing_deg", "Timing", u"\u00B0", u"\u00B0",
     [](const LiveValues &v) { return valueOfText(v.timingText); }},
    {Id::Injector, "injector_ms", "Injector", u"ms", u"mS",
     [](const LiveValues &v) { return valueOfText(v.injText); }},
    {Id::Water, "water_c", "Water", u"\u00B0C", u"\u00B0c",
     [](const LiveValues &v) { return valueOfText(v.waterText); }},
    {Id::Air, "air_c", "Air", u"\u00B0C", u"\u00B0c",
     [](const LiveValues &v) { return valueOfText(v.airText); }},
    {Id::Battery, "battery_v", "Battery", u"V", u"v",
     [](const LiveValues &v) { return valueOfText(v.batteryText); }},
    {Id::Afr, "afr", "AFR", u"a/f", u"a/f",
     [](const LiveValues &v) { return valueOfText(v.afrText); }},
    {Id::Aux1, "aux1_ms", "Aux 1", u"ms", u"mS",
     [](const LiveValues &v) { return valueOfText(v.auxInjText); }},
}};
// clang-format on

constexpr bool inIdOrder()
{
    // of() and rowOf use the id as the index, so the table must list the channels in Id order.
    for (int i = 0; i < count; ++i)
        if (channels[size_t(i)].id != Id(i))
            return false;
    return true;
}
static_assert(inIdOrder(), "the table lists the channels in the order of their ids");

} // namespace

const std::array<Channel, count> &all()
{
    return channels;
}

const Channel &of(Id id)
{
    // Direct indexing is in range for every Id, as the static_assert above ensures.
    return channels[size_t(id)];
}

const Channel *ofColumn(QStringView column)
{
    // A linear, case-sensitive match against each column name.
    for (const Channel &channel : channels)
        if (column == QLatin1String(channel.column))
            return &channel;
    return nullptr;
}

QString column(Id id)
{
    return QLatin1String(of(id).column);
}

QString unit(Id id)
{
    return QString::fromUtf16(of(id).unit);
}

QString fileUnit(Id id)
{
    return QString::fromUtf16(of(id).fileUnit);
}

double liveValue(Id id, const LiveValues &values)
{
    return of(id).live(values);
}

} // namespace Channels

namespace Channels {

Row rowOf(const LiveValues &values)
{
    Row row;
    for (const Channel &channel : channels)
        row.values[size_t(channel.id)] = channel.live(values);
    row.loadUnit = loadUnitWord(values.loadText);
    // Trimming a view copies nothing, so the row is valid only while values lives.
    row.status = QStringView(values.statusText).trimmed();
    row.errors = QStringView(values.errorText).trimmed();
    return row;
}

QStringView loadUnitWord(QStringView loadText)
{
    // "psi" is checked first, so a text containing both words gives "psi"; "-10 Hg" gives "inHg".
    if (loadText.contains(u"psi"))
        return u"psi";
    if (loadText.contains(u"Hg"))
        return u"inHg";
    return {};
}

} // namespace Channels
