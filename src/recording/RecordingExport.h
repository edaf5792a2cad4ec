#pragma once

#include <QString>

struct RecordingData;

namespace RecordingExport {

// Records [from, to] of a recording (or data log) as a recording file: the time (a log that
// does not say its timing: the record count), the numeric channels, the load unit, status and
// errors, the running cell and the setup where there are some, and the start's wall-clock
// time where it is known.
QByteArray csv(const RecordingData &data, qsizetype from, qsizetype to);
// The same written to `path` whole or not at all; false with the reason.
bool writeCsv(const RecordingData &data, qsizetype from, qsizetype to, const QString &path,
              QString *error);

} // namespace RecordingExport
