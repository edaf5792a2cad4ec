#pragma once

#include <QString>

#include <vector>

class QSettings;

// The gates and limits of fuel-map suggestions. Every default is what a tuner would start
// with; each can be changed (the command line's options, the workshop's settings, both from
// fields()).
struct SuggestionOptions
{
    // The exhaust's and the sensor's transport delay: an air/fuel ratio read at t belongs to
    // the cell the engine was in at t - delay.
    double delayMs = 100;
    // A warm engine: the water at least this warm.
    double minWaterC = 70;
    // Steady state: over the last `steadyWindowMs` RPM and throttle stay within the change
    // these rates allow in that time. A step between records longer than the window is a
    // pause: a new window starts after it, and no sample belongs to a cell across it.
    double steadyWindowMs = 300;
    double maxRpmPerSecond = 500;
    double maxTpsPerSecond = 20;
    // Fuel cut: the injector time zero, or a closed throttle (at most this open) above idle
    // while the RPM falls.
    double closedTpsPct = 1;
    double idleRpm = 1200;
    // The sensor's range: ratios at or beyond either end say nothing.
    double sensorRichEnd = 10.0;
    double sensorLeanEnd = 20.0;
    // Enough evidence for a cell: samples that passed every gate, and the time they cover.
    int minSamples = 20;
    double minSeconds = 0.5;
    // The most a suggestion may change a cell in one pass, in per cent of its value (a cell
    // that wants a whole step or more still moves one step).
    double maxChangePct = 15;

    // One option as the command line and the settings dialog offer it.
    struct Field
    {
        QString key;   // the command line's option and the settings key ("delay-ms")
        QString label; // the settings dialog's ("Transport &delay")
        QString help;  // the command line's, before the default
        QString what;  // said of a value refused ("a delay in ms")
        QString unit;  // "ms"
        double lowest, highest;
        int decimals; // 0: whole numbers only
        double (*get)(const SuggestionOptions &);
        void (*set)(SuggestionOptions &, double);
    };
    static const std::vector<Field> &fields();

    // Why the options do not go together (the sensor's ends the wrong way round), or nothing.
    QString problem() const;
    // Kept between runs; a kept value out of its limits, or options that do not go together,
    // give the defaults.
    static SuggestionOptions load(QSettings &settings);
    void save(QSettings &settings) const;

    bool operator==(const SuggestionOptions &other) const = default;
};
