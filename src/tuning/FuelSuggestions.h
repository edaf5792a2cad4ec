#pragma once

#include "SuggestionOptions.h"
#include "SuggestionReport.h"

#include <QByteArray>

#include <vector>

struct RecordingData;
class TargetAfrTable;

// Corrections of a fuel map from recordings of the engine running on it. Fuel follows the
// cell's value, so a cell that ran at a ratio R where the tuner wants T gets value x R / T:
// from the median of the samples attributed to it (after the transport delay) that passed
// every gate, rounded, within 0..255 and within the largest change a pass may make. Cells
// without enough evidence get none and say why.
namespace FuelSuggestions {

// `recordings` are pooled; a recording without the running cell or the air/fuel ratio is
// named in the report's problems and adds nothing.
SuggestionReport compute(const std::vector<const RecordingData *> &recordings,
                         const QByteArray &block, const TargetAfrTable &target,
                         const SuggestionOptions &options = {});

} // namespace FuelSuggestions
