#pragma once

#include <QString>

struct RecordingData;

namespace RecordingExport {

// Records [from, to] of a recording (or data log) as a recording file: the time, the numeric
// channels, the load unit, status and errors, and the running cell where there is one.
QByteArray csv(const RecordingData &data, qsizetype from, qsizetype to);
// The same written to `path` whole or not at all; false with the reason.
bool writeCsv(const RecordingData &data, qsizetype from, qsizetype to, const QString &path,
              QString *error);

} // namespace RecordingExport
