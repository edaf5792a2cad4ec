/*
 * Describes each tuning option once, as a Field holding its key, texts, limits and a getter and
 * setter bound to one member. Settings persistence and validation are both driven from that table:
 * load() and save() walk fields() inside one settings group, so an entry in the table is enough
 * for a member to be kept between runs.
 */
#include "SuggestionOptions.h"

#include <QSettings>

#include <cmath>
#include <type_traits>

namespace {

// Every option is stored under this group, so a key such as delay-ms is kept as
// Tuning/Options/delay-ms.
const QString group = QStringLiteral("Tuning/Options");

template <auto member> double getter(const SuggestionOptions &o)
{
    return double(o.*member);
}

// Integer members are rounded rather than truncated, so a stored 20.6 sets minSamples to 21;
// floating members take the value as it is.
template <auto member> void setter(SuggestionOptions &o, double value)
{
    using T = std::remove_cvref_t<decltype(o.*member)>;
    if constexpr (std::is_integral_v<T>)
        o.*member = T(std::llround(value));
    else
        o.*member = value;
}

// Each instantiation binds getter and setter to one member pointer, so a Field's plain function
// pointers reach the right member without any captured state.
template <auto member>
SuggestionOptions::Field field(const char *key, const char *label, const char *help,
                               const char *what, const char *unit, double lowest, double highest,
                               int decimals)
{
    return {QLatin1String(key),
            QString::fromUtf8(label),
            QString::fromUtf8(help),
            QString::fromUtf8(what),
            QString::fromUtf8(unit),
            lowest,
            highest,
            decimals,
            &getter<member>,
            &setter<member>};
}

} // namespace

const std::vector<SuggestionOptions::Field> &SuggestionOptions::fields()
{
    using O = SuggestionOptions;
    // Built on the first call and kept. The order here is the order load() and save() visit, and
    // the limits are what load() accepts. An ampersand in a label marks the dialog's keyboard
    // mnemonic.
    static const std::vector<Field> all = {
        field<&O::delayMs>("delay-ms", "Transport &delay", "The sensor's transport delay",
                           "a delay in ms", "ms", 0, 5000, 1),
        field<&O::minSamples>("min-samples", "Fewest sa&mples", "Samples a cell needs",
                              "a number of samples", "", 1, 1e9, 0),
        field<&O::minSeconds>("min-seconds", "Shortest &time", "The time a cell's samples need",
                              "a time in s", "s", 0, 3600, 2),
        field<&O::maxChangePct>("max-change", "Largest &change a pass",
                                "The largest change of a cell in one pass", "a percentage", "%", 0,
                                100, 1),
        field<&O::minWaterC>("min-water", "Warm &water", "The coolest water of a warm engine",
                             "a temperature", "°C", -40, 150, 1),
        field<&O::idleRpm>("idle-rpm", "&Idle up to",
                           "The highest idle RPM: a closed throttle above it while the RPM falls "
                           "is a fuel cut",
                           "an RPM", "RPM", 0, 20000, 0),
        field<&O::closedTpsPct>("closed-tps", "Closed t&hrottle up to",
                                "The most a closed throttle is open", "a percentage", "%", 0, 100,
                                1),
        field<&O::sensorRichEnd>("rich-end", "Sensor's &rich end",
                                 "The sensor's rich end: ratios at or below it say nothing",
                                 "an air/fuel ratio", "AFR", 5, 30, 1),
        field<&O::sensorLeanEnd>("lean-end", "Sensor's &lean end",
                                 "The sensor's lean end: ratios at or above it say nothing",
                                 "an air/fuel ratio", "AFR", 5, 30, 1),
        field<&O::steadyWindowMs>("steady-ms", "Steady wind&ow",
                                  "The time RPM and throttle must hold steady", "a time in ms",
                                  "ms", 50, 10000, 0),
        field<&O::maxRpmPerSecond>("max-rpm-rate", "Steady R&PM, at most",
                                   "The fastest change of RPM that is steady", "an RPM a second",
                                   "RPM/s", 0, 100000, 0),
        field<&O::maxTpsPerSecond>("max-tps-rate", "Stead&y throttle, at most",
                                   "The fastest change of the throttle that is steady",
                                   "a percentage a second", "%/s", 0, 1000, 1),
    };
    return all;
}

QString SuggestionOptions::problem() const
{
    // Equal ends are refused too, since no ratio could lie strictly between them.
    if (sensorRichEnd >= sensorLeanEnd)
        return QStringLiteral("the sensor's rich end (%1) must lie below its lean end (%2)")
            .arg(sensorRichEnd)
            .arg(sensorLeanEnd);
    return {};
}

SuggestionOptions SuggestionOptions::load(QSettings &settings)
{
    SuggestionOptions options;
    settings.beginGroup(group);
    for (const Field &f : fields()) {
        bool ok = false;
        // A missing key, or text that is not a number, fails the conversion and leaves that member
        // at its default.
        const double value = settings.value(f.key).toDouble(&ok);
        if (ok && value >= f.lowest && value <= f.highest)
            f.set(options, value);
    }
    settings.endGroup();
    // A single bad pair discards every loaded value: with a stored rich end of 15 and a lean end
    // of 12, all options come back as defaults, not only the ends.
    return options.problem().isEmpty() ? options : SuggestionOptions();
}

void SuggestionOptions::save(QSettings &settings) const
{
    settings.beginGroup(group);
    // Every value is written as a double, integers included; load() rounds them back.
    for (const Field &f : fields())
        settings.setValue(f.key, f.get(*this));
    settings.endGroup();
}
