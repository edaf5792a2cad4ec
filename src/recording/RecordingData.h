#pragma once

#include "RangeSummary.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

// A recording (or a data log) read into columns: the time of every record, the numeric
// channels as floats (NaN where a record has no value), the status, error and load-unit words
// as numbers into one word list, the running cell where the file has it, the markers where
// the status or error words change, and a summary pyramid per channel for the viewer.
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
    struct Marker
    {
        qsizetype record;
        QString text; // "Status: WOT", "Errors: MAP"
        bool error;
    };

    // Channel values are kept as floats: a larger one is none.
    static constexpr double valueLimit = 3.4e38;

    QString path;
    bool dataLog = false; // a data log, not a session recording
    // The log does not say how far apart its records are (a quick data log, an ECU log): the
    // time column counts records, one every LogFormat::tickMs, for playback's sake.
    bool timeInRecords = false;
    std::vector<double> timeMs;
    std::vector<Channel> channels;
    QStringList words;
    std::vector<quint16> status, errors, loadUnit;
    std::vector<quint8> rpmSite, loadSite; // empty when the file has no running cell
    std::vector<Setup> setups; // where it changes; empty unless all three setup columns are there
    std::vector<Marker> markers;
    // A step between two records longer than this is a pause (the screens stopped, as while
    // a transfer window held the line): ten times the usual step.
    double pauseMs = std::numeric_limits<double>::infinity();

    // Lines left out, and why ("2 lines with 12 fields instead of 16 (first: line 57)").
    qsizetype skippedLines = 0;
    QStringList skipReasons;
    // Why nothing could be read at all (the file cannot be opened, no header).
    QString error;

    qsizetype size() const { return qsizetype(timeMs.size()); }
    int channelIndex(const QString &column) const;
    // The first record at or after `ms`, and the last at or before it (-1 when none).
    qsizetype firstAtOrAfter(double ms) const;
    qsizetype lastAtOrBefore(double ms) const;
    // The setup in force at a record (null when the file does not say).
    const Setup *setupAt(qsizetype record) const;
    // A record as the thirteen fields of a data-log record (for the gauges' playback).
    QStringList loggerFields(qsizetype record) const;
    // Fills the markers, the pause and the channels' summaries (after the columns are complete).
    void finish();
};
