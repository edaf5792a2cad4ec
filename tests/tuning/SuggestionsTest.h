#pragma once

#include <QObject>

// Fuel-map suggestions without a window: synthetic recordings of an engine with a known fuel
// need, read through the recording reader, against the gates, the delay, the median and the
// limits; the standard targets by each ECU's load sites; one engine per suggestion; the target
// table; finding the fuel block the ECU sent.
class SuggestionsTest : public QObject
{
    Q_OBJECT
private slots:
    // tst_suggestions.cpp
    void recordings_data();
    void recordings();
    void pooledRecordingsAndLimits();
    void injectorCutsShorterThanTheDelay();
    void recordingsThatCannotBeUsed();
    void reportCsv();
    void targetTable();
    void fuelBlockFinder();
    // tst_suggestiontargets.cpp
    void standardTargets_data();
    void standardTargets();
    void recordingsWithoutTheirSetup();
    void oneEnginePerSuggestion_data();
    void oneEnginePerSuggestion();
    // tst_suggestiongates.cpp
    void steadyGate_data();
    void steadyGate();
    void truthfulGates_data();
    void truthfulGates();
    void limits_data();
    void limits();
    void enoughEvidence();
};
