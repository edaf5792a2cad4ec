#pragma once

#include "RangeSummary.h"
#include "RecordBits.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// A recording (or a data log) read into columns: the time of every record, the numeric
// channels as floats (NaN where a record has no value), the status, error and load-unit words
// as numbers into one word list, the running cell where the file has it, where the status or
// error words change, where the stream of screens paused, and a summary pyramid per channel
// for the viewer. It moves but is never copied (the summaries point into its columns).
struct RecordingData
{
    struct Channel
    {
        QString column; // as in the file ("water_c")
        QString name;   // "Water"
        QString unit;   // "°C"
        std::vector<float> values;
        RangeSummary summary;
    };
    // What names the fuel map's sites, as the terminal had it while recording.
    struct Setup
    {
        qsizetype record; // from this record on
        QString ecuType;
        int configByte = -1; // -1: not known
        QString loadScale;   // RecordingFormat::extendedLoadScale or empty
    };
    // A record where the status (or the error) word changes.
    struct Marker
    {
        qsizetype record;
        bool error;
    };

    // Channel values are kept as floats: a larger one is none.
    static constexpr double valueLimit = 3.4e38;
    // A recording's time runs from 0 to at most a year: any other time is a damaged line.
    static constexpr double timeLimitMs = 366.0 * 24 * 3600 * 1000;
    // How far apart the records of a log that does not say its timing are drawn.
    static constexpr double countedStepMs = 175;

    QString path;
    bool dataLog = false; // a data log (or its CSV), not a session recording
    // The log does not say how far apart its records are (a quick data log, an ECU log, a data
    // log's CSV): the time column counts records, countedStepMs apart, record 1 at 0.
    bool timeInRecords = false;
    // The wall-clock time of the recording's time 0, in the offset it was recorded in;
    // invalid when the file does not say. `startFromName` when it was read from the name the
    // terminal gave the file (to the second) rather than from the file itself.
    QDateTime start;
    bool startFromName = false;
    std::vector<double> timeMs;
    std::vector<Channel> channels;
    QStringList words;
    std::vector<quint16> status, errors, loadUnit;
    std::vector<quint8> rpmSite, loadSite; // empty when the file has no running cell
    std::vector<Setup> setups; // where it changes; empty unless all three setup columns are there
    // Where the status and the error words change (record 0 when it starts with a word).
    RecordBits statusChanges, errorChanges;
    // Bit r: the screens stopped between records r and r + 1 (a transfer window held the line,
    // the link was lost). A stall of the terminal is none: the screens it held back follow in
    // a burst, and no screen was lost.
    RecordBits pauses;
    // The usual time from one record to the next (0 when every record has the same time).
    double usualStepMs = 0;

    // Lines left out, and why ("2 lines with 12 fields instead of 16 (first: line 57)").
    qsizetype skippedLines = 0;
    QStringList skipReasons;
    // Why nothing could be read at all (the file cannot be opened, no header).
    QString error;

    RecordingData() = default;
    RecordingData(RecordingData &&) = default;
    RecordingData &operator=(RecordingData &&) = default;

    qsizetype size() const { return qsizetype(timeMs.size()); }
    int channelIndex(const QString &column) const;
    // The first record at or after `ms`, and the last at or before it (-1 when none).
    qsizetype firstAtOrAfter(double ms) const;
    qsizetype lastAtOrBefore(double ms) const;
    // The record whose time is nearest to `ms` (the first of those sharing it), -1 when empty.
    qsizetype nearest(double ms) const;
    bool pauseAfter(qsizetype record) const { return pauses.test(record); }
    // The setup in force at a record (null when the file does not say).
    const Setup *setupAt(qsizetype record) const;
    // The changes of records [from, to) in order (the status's before the error's), at most
    // `limit` of them.
    std::vector<Marker> markersIn(qsizetype from, qsizetype to, qsizetype limit) const;
    // "Status: WOT", "Errors cleared".
    QString markerText(const Marker &marker) const;
    // A record as the thirteen fields of a data-log record (for the gauges' playback).
    QStringList loggerFields(qsizetype record) const;
    // Fills the changes, the pauses and the channels' summaries (after the columns are
    // complete).
    void finish();

private:
    void findPauses();
};
