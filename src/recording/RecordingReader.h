#pragma once

#include "RecordingData.h"

#include <atomic>
#include <functional>

// Reads a session recording (CSV with a "time_ms" column) or a logger's data log into
// columns. What is whole is kept; damaged lines (cut off at the end, a wrong number of
// fields, a value that is not a number, bytes that are not UTF-8, time going backwards) are
// left out and counted with their reason. Reads in large pieces, so a file of a million
// records takes a fraction of a second and little memory beyond its columns.
namespace RecordingReader {

struct Options
{
    // Called with 0..100 as the file is read (from the reading thread).
    std::function<void(int percent)> progress;
    // Set from another thread to stop early (the data then holds nothing).
    const std::atomic<bool> *cancel = nullptr;
};

RecordingData read(const QString &path, const Options &options = {});
// The same from bytes in memory (`name` for messages).
RecordingData readBytes(const QByteArray &bytes, const QString &name);

} // namespace RecordingReader
