#pragma once

// The gates and limits of fuel-map suggestions. Every default is what a tuner would start
// with; each can be changed (the command line's options, the workshop's settings).
struct SuggestionOptions
{
    // The exhaust's and the sensor's transport delay: an air/fuel ratio read at t belongs to
    // the cell the engine was in at t - delay.
    double delayMs = 100;
    // A warm engine: the water at least this warm.
    double minWaterC = 70;
    // Steady state: RPM and throttle over the last `steadyWindowMs` changing no faster than
    // these rates.
    double steadyWindowMs = 300;
    double maxRpmPerSecond = 500;
    double maxTpsPerSecond = 20;
    // Fuel cut: a closed throttle (at most this open) above idle, an injector time of zero,
    // or a ratio at or beyond the sensor's lean end.
    double closedTpsPct = 1;
    double idleRpm = 1200;
    // The sensor's range: ratios at or below its rich end say nothing.
    double sensorRichEnd = 10.0;
    double sensorLeanEnd = 20.0;
    // Enough evidence for a cell: samples that passed every gate, and the time they cover.
    int minSamples = 20;
    double minSeconds = 0.5;
    // The most a suggestion may change a cell in one pass, in per cent of its value.
    double maxChangePct = 15;
};
