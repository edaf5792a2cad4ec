#pragma once

#include <QtGlobal>

#include <memory>
#include <string>
#include <string_view>

struct RecordingData;

// Builds a session recording's columns from its CSV text, fed piece by piece as it is read:
// the header row gives each column its role (the time or the record count, a number channel,
// a word, the running cell, the setup, the start's wall-clock time); every whole row after it
// is split (quotes as RFC 4180 has them) and taken, a damaged one left out and counted with
// its reason. A quoted word may go on over a few line breaks, as older recordings wrote them.
class RecordingCsvParser
{
public:
    RecordingCsvParser(RecordingData &data, qint64 fileBytes);
    ~RecordingCsvParser();

    // Takes the next piece of the file; false when the file is not a recording.
    bool feed(const char *bytes, qint64 size, bool last);
    // Sums up the lines left out, after the last piece.
    void finish();

    // The most line breaks one row may hold inside its quotes.
    static constexpr int joinedLines = 4;

private:
    class Rows;
    // What became of a line: a row taken (or left out and counted), a quote still open at its
    // end, lines joined that make no whole row, or a header that is not a recording's.
    enum class Taken { Row, OpenQuote, NotWhole, NotRecording };
    // A row's first line (it may go on), lines joined (they must make a whole row), or a line
    // that is a row on its own whatever its quotes.
    enum class Mode { First, Joined, Alone };
    Taken take(std::string_view line, int lines, Mode mode);

    std::unique_ptr<Rows> m_rows;
    std::string m_pending;
    bool m_headerSeen = false;
    qsizetype m_lineNumber = 0;
};
