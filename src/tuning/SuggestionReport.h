#pragma once

#include "EngineSetup.h"
#include "maps/MapOperations.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// What a recording says of each cell of a fuel map: the samples that passed the gates, the
// time they cover, their median air/fuel ratio, the target, the value and the suggested one,
// or why there is none. Nothing here changes a map: suggestedBlock() is a proposal that the
// tuner applies (all of it, or a selection) as one change.
struct SuggestionReport
{
    static constexpr int sites = MapOperations::side;

    // The gates, in the order a sample meets them (each gated sample is counted once, at the
    // first gate it fails).
    enum Gate { Cold, FuelCut, LeanEnd, AfrOutOfRange, NotSteady, gateCount };
    static QString gateName(Gate gate);

    struct Cell
    {
        int samples = 0; // samples that passed every gate
        double seconds = 0;
        double medianAfr = 0; // meaningful when samples > 0
        double target = 0;
        int oldValue = 0;
        std::optional<int> newValue;
        bool limited = false; // held to the largest change a pass may make
        std::array<int, gateCount> gated{};
        QString reason; // why there is no suggestion, or that it was limited

        int gatedTotal() const;
        double changePct() const;
    };

    std::array<Cell, sites * sites> cells; // row r, column c at 16 r + c
    std::array<int, gateCount> gated{};    // over all cells
    qsizetype records = 0;                 // records read, all recordings pooled
    // Samples whose moment lies outside the recording, or across a pause in it.
    qsizetype withoutCell = 0;
    double maxChangePct = 0;
    QStringList problems; // recordings that could not be used, and why
    // The engine the recordings tell (nothing when they do not say), the sites' labels (the
    // site numbers when not known), and where the targets came from.
    std::optional<EngineSetup> setup;
    QStringList rpmLabels, loadLabels;
    QString targetNote;
    // Where a target given asks for leaner than the standard at a boost site with a suggestion
    // (those are aimed leaner than boost should run), as a sentence; empty when nowhere.
    QString caution;

    const Cell &cell(int row, int column) const { return cells[size_t(row * sites + column)]; }
    int suggestions() const;
    // The block with every suggestion in place (the other cells as they are).
    QByteArray suggestedBlock(const QByteArray &block) const;
    // The gate counts as a line ("1200 cold engine, 80 fuel cut, 3 AFR at the sensor's lean
    // end, 0 AFR out of range, 35 not steady"), and the samples that had no cell.
    QString gateSummary() const;
    // The targets by load site ("30 Hg: 14.7, ..., 9psi: 12.1") with where they came from;
    // when the rows' targets differ, where they came from only.
    QString targetSummary() const;
    // A site as a tuner reads it: its label and number ("4500 (9)", "9psi (8)"), from 0.
    QString rpmSite(int row) const;
    QString loadSite(int column) const;
    // A cell's line of the report: row and column from 1, samples, seconds, median AFR,
    // target, old, new, reason (empty where there is nothing to say).
    QStringList fields(int row, int column) const;
    // The report as CSV: "row,column,samples,seconds,median_afr,target,old,new,reason" with
    // rows and columns from 1, one line a cell, CR LF line ends.
    QString csv() const;
    static QString csvHeader();
};
