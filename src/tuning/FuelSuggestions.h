#pragma once

#include "SuggestionOptions.h"
#include "SuggestionReport.h"

#include "TargetAfrTable.h"

#include <QByteArray>

#include <optional>
#include <vector>

struct RecordingData;

// Corrections of a fuel map from recordings of the engine running on it. Fuel follows the
// cell's value, so a cell that ran at a ratio R where the tuner wants T gets value x R / T:
// from the median of the samples attributed to it (after the transport delay) that passed
// every gate, rounded, within 0..255 and within the largest change a pass may make. Cells
// without enough evidence get none and say why.
namespace FuelSuggestions {

// `recordings` are pooled when they tell the same engine setup; recordings of different setups,
// a file given twice, and a recording without rows, the running cell, the air/fuel ratio or a
// column the warm and steady gates read (water, RPM, throttle), are named in the report's
// problems and nothing is suggested. Without a `target` the standard
// table of the recordings' own load sites is the target (the richest of every ECU when they do not
// say).
SuggestionReport compute(const std::vector<const RecordingData *> &recordings,
                         const QByteArray &block, const std::optional<TargetAfrTable> &target,
                         const SuggestionOptions &options = {});

} // namespace FuelSuggestions
