#pragma once

#include "RecordingData.h"

// Reads a session recording (CSV with a "time_ms" column), the data log's CSV (its rows
// counted in a "record" column) or a logger's data log into columns. What is whole is kept; damaged
// lines (cut off at the end, a wrong number of fields, a value that is not a number, bytes that are
// not UTF-8, time going backwards) are left out and counted with their reason. Reads in large
// pieces, so a file of a million records takes a fraction of a second and little memory beyond its
// columns.
namespace RecordingReader {

// Follows a read from the reading thread: told how far it has come, and asked whether to stop
// early (the data then holds nothing).
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void percentRead(int percent) = 0;
    virtual bool cancelled() const = 0;
};

RecordingData read(const QString &path, Progress *progress = nullptr);
// The same from bytes in memory (`name` for messages).
RecordingData readBytes(const QByteArray &bytes, const QString &name);

} // namespace RecordingReader
