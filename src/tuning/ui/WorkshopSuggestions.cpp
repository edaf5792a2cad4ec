/*
 * Runs the fuel suggestions for the map workshop. suggestFromRecording gathers one or more
 * recordings and the fuel block, and suggestFrom queues them; loadNext and the loader's loaded
 * signal then read them one after another. With the queue empty, compute pools them against the
 * block's values as they were when reading began (m_basis), the target table and the options. The
 * report feeds the grid's SuggestionLayer and a SuggestionReportView owned here, and dropReport
 * empties all three together. Target and options are kept in user settings, and changing either
 * recomputes an existing report from the recordings already read.
 */
#include "WorkshopSuggestions.h"

#include "common/Operator.h"
#include "common/UserSettings.h"
#include "maps/ui/MapWorkshop.h"
#include "maps/WorkshopSources.h"
#include "recording/RecordingLoader.h"
#include "SuggestionLayer.h"
#include "SuggestionOptionsDialog.h"
#include "SuggestionReportView.h"
#include "tuning/FuelBlockFinder.h"
#include "tuning/FuelSuggestions.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Holds the target table's text, or standardWord for the standard.
const QString targetKey = QStringLiteral("Tuning/TargetAfr");
// Not a number, so it does not parse, and keptTarget reads it as the standard.
const QString standardWord = QStringLiteral("standard");

// The standard table of earlier versions (14.7 over the lower half of the load sites, down to
// 12.0 at the last), which leaned boost sites wherever boost starts below the middle: a kept
// copy of it is taken as the standard of today.
bool formerStandard(const TargetAfrTable &table)
{
    constexpr int n = TargetAfrTable::sites;
    for (int column = 0; column < n; ++column) {
        // Columns 0 to 7 are 14.7; from column 8 the ratio falls by 2.7 / 8 per column, so column
        // 8 gives 14.36 after rounding and column 15 gives 12.0.
        const double afr =
            column < n / 2 ? 14.7 : 14.7 - (14.7 - 12.0) * (column - n / 2 + 1) / (n - n / 2);
        // Each expected ratio is rounded to two decimals before the comparison; one differing cell
        // makes the table the tuner's own.
        for (int row = 0; row < n; ++row)
            if (std::abs(table.at(row, column) - std::round(afr * 100) / 100) > 1e-9)
                return false;
    }
    return true;
}

std::optional<TargetAfrTable> keptTarget()
{
    const std::optional<TargetAfrTable> kept =
        TargetAfrTable::parse(openUserSettings()->value(targetKey).toString());
    // Missing, unreadable or former-standard text all give nothing, which means the standard.
    return kept && !formerStandard(*kept) ? kept : std::nullopt;
}

} // namespace

WorkshopSuggestions::WorkshopSuggestions(MapWorkshop &workshop, Operator &op,
                                         const WorkshopSources &sources, QString recordingsFolder)
    : QObject(&workshop), m_workshop(workshop), m_op(op), m_sources(sources),
      m_recordingsFolder(std::move(recordingsFolder)),
      m_options(SuggestionOptions::load(*openUserSettings())), m_target(keptTarget()),
      m_loader(new RecordingLoader(this))
{
    // m_names gains each file's name before its load starts, so the last name is the one being
    // read.
    connect(m_loader, &RecordingLoader::progress, this, [this](int percent) {
        m_workshop.say(QStringLiteral("Reading %1: %2 %").arg(m_names.constLast()).arg(percent));
    });
    connect(m_loader, &RecordingLoader::loaded, this,
            [this](std::shared_ptr<const RecordingData> data) {
                // One unreadable file drops the whole pool and any report, so nothing is suggested
                // from only part of the chosen recordings.
                if (!data->error.isEmpty()) {
                    m_pending.clear();
                    m_recordings.clear();
                    dropReport();
                    m_workshop.say(QStringLiteral("%1 cannot be read: %2. Nothing was suggested.")
                                       .arg(QDir::toNativeSeparators(data->path), data->error),
                                   true);
                    return;
                }
                // Each finished file starts the next; after the last, loadNext leads to compute().
                m_recordings.push_back(std::move(data));
                loadNext();
            });
}

WorkshopSuggestions::~WorkshopSuggestions()
{
    delete m_view; // a window of its own, not a child
}

SuggestionReportView *WorkshopSuggestions::reportView() const
{
    return m_view;
}

// The layer is a child of this object; each call makes a new one, and m_layer keeps the latest.
QAbstractItemModel *WorkshopSuggestions::layerOver(QAbstractItemModel *gridModel)
{
    m_layer = new SuggestionLayer(this);
    m_layer->setSourceModel(gridModel);
    return m_layer;
}

int WorkshopSuggestions::sentFuelBlock() const
{
    const MapDocument *document = m_workshop.document();
    const QString sent = m_sources.sentFuelMap();
    // 0 without an open map.
    return document ? FuelBlockFinder::find(document->blocksOf(), sent) : 0;
}

int WorkshopSuggestions::fuelBlock() const
{
    if (m_chosenFuelBlock)
        return m_chosenFuelBlock;
    // Looked up lazily and cached; a 0 from the finder is not kept, so it is looked up again on
    // the next call.
    if (!m_foundFuelBlock)
        m_foundFuelBlock = sentFuelBlock();
    // Block 1 when neither chosen nor found.
    return m_foundFuelBlock ? m_foundFuelBlock : 1;
}

void WorkshopSuggestions::chooseFuelBlock(int block)
{
    // An unchanged choice tells the workshop nothing.
    if (block == m_chosenFuelBlock)
        return;
    m_chosenFuelBlock = block;
    m_workshop.fuelBlockChanged();
}

void WorkshopSuggestions::suggestFromRecording()
{
    if (!m_workshop.document()) {
        m_workshop.say(QStringLiteral("Open a map first."), true);
        return;
    }
    QStringList paths;
    QString folder = m_recordingsFolder;
    // Asks for files until the file dialog is cancelled or the tuner declines to pool more; each
    // new dialog opens in the last file's folder.
    for (;;) {
        const QString path =
            m_op.openFileName(paths.isEmpty() ? QStringLiteral("Suggest from Recording")
                                              : QStringLiteral("Another Recording to Pool"),
                              folder, QStringLiteral("Recordings (*.csv);;All files (*)"));
        if (path.isEmpty())
            break;
        paths << path;
        folder = QFileInfo(path).absolutePath();
        if (!m_op.question(
                QStringLiteral("%1 recording%2 chosen. Pool another recording with "
                               "%3?")
                    .arg(paths.size())
                    .arg(paths.size() == 1 ? QString() : QStringLiteral("s"))
                    .arg(paths.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")),
                QStringLiteral("Suggest from Recording")))
            break;
    }
    if (paths.isEmpty())
        return;
    // The fuel block first (the one chosen, else the fuel map the ECU sent), then the other
    // blocks in order.
    const int found = fuelBlock();
    // items and blocks run in step, with index 0 the block found, so the chosen index picks from
    // blocks.
    QStringList items{
        QStringLiteral("Block %1").arg(found) +
        (found == sentFuelBlock() ? QStringLiteral(" (the fuel map the E.C.U. sent)") : QString())};
    QList<int> blocks{found};
    for (int n = 1; n <= MapDocument::blocks; ++n)
        if (n != found) {
            blocks << n;
            items << QStringLiteral("Block %1").arg(n);
        }
    const std::optional<int> chosen =
        m_op.chooseItem(QStringLiteral("The fuel map is:"), items, QStringLiteral("Fuel Block"));
    if (!chosen)
        return;
    // An index outside the list keeps the block found.
    chooseFuelBlock(blocks.value(*chosen, found));
    // The block is shown now, at the tuner's word; the reading may end while they work on.
    m_workshop.showBlock(fuelBlock());
    suggestFrom(paths, fuelBlock());
}

void WorkshopSuggestions::suggestFrom(const QStringList &paths, int block)
{
    const MapDocument *document = m_workshop.document();
    // The suggestions made before are not applied, nor made again from a part of the new
    // recordings, while these are read; an open report stays until the new one replaces it.
    m_report.reset();
    if (m_layer)
        m_layer->clear();
    m_block = block;
    // The block's values now, the basis the report is computed against; empty without a map, which
    // compute then refuses.
    m_basis = document ? document->block(block) : QByteArray();
    m_pending = paths;
    m_names.clear();
    m_recordings.clear();
    // Any reading still running is cancelled before the new queue starts.
    m_loader->cancel();
    loadNext();
}

void WorkshopSuggestions::loadNext()
{
    if (m_pending.isEmpty()) {
        compute();
        return;
    }
    const QString path = m_pending.takeFirst();
    m_names << QFileInfo(path).fileName();
    m_loader->load(path);
}

void WorkshopSuggestions::compute()
{
    // Nothing is computed without a map, without a recording read, or when the basis is not a
    // whole block.
    if (!m_workshop.document() || m_recordings.empty() || m_basis.size() != MapDocument::cells)
        return;
    std::vector<const RecordingData *> pooled;
    for (const auto &data : m_recordings)
        pooled.push_back(data.get());
    SuggestionReport report = FuelSuggestions::compute(pooled, m_basis, m_target, m_options);
    if (!report.problems.isEmpty()) {
        // The suggestions shown were from other recordings: they go with the refusal.
        dropReport();
        m_workshop.say(report.problems.join(QStringLiteral("; ")) +
                           QStringLiteral(". Nothing was suggested."),
                       true);
        return;
    }
    m_report = std::move(report);
    // Laid over the block whenever it is shown; the block shown, the cell being typed and the
    // keyboard stay where the tuner has them.
    m_layer->show(*m_report, m_block);
    setLayerShown(true);
    // A window shown now would take the keyboard (and a cell editor's text with it): the report
    // changes in place when open, and opens when the tuner asks.
    if (!m_view)
        m_view = new SuggestionReportView(m_op, m_recordingsFolder);
    // The view is made on the first report, without a parent, and is not shown here; later reports
    // refill it.
    m_view->setReport(*m_report, m_block, m_names.join(QStringLiteral(", ")));
    QString said = QStringLiteral("%1 suggestions for block %2 from %3 (gated: %4).")
                       .arg(m_report->suggestions())
                       .arg(m_block)
                       .arg(m_names.join(QStringLiteral(", ")), m_report->gateSummary());
    // The layer shows only on its own block, so the tuner is told which block to show.
    if (m_workshop.currentBlock() != m_block)
        said += QStringLiteral(" Show block %1 to see them.").arg(m_block);
    if (!m_report->caution.isEmpty())
        said = m_report->caution + QStringLiteral(". ") + said;
    // The second argument is true only when there is a caution, as it is for the error messages.
    m_workshop.say(said + QStringLiteral(" Select the cells to take and \"Apply Suggestions\"; "
                                         "\"Suggestion Report...\" lists every cell reached."),
                   !m_report->caution.isEmpty());
    emit suggested();
}

void WorkshopSuggestions::applySuggestions()
{
    const MapDocument *document = m_workshop.document();
    if (!m_report || !document) {
        m_workshop.say(QStringLiteral("Suggest from a recording first: there is nothing to "
                                      "apply."),
                       true);
        return;
    }
    // The cells to take are selected on the grid, which must show the report's block.
    if (m_workshop.currentBlock() != m_block) {
        m_workshop.say(QStringLiteral("The suggestions are for block %1: show it and select the "
                                      "cells to take.")
                           .arg(m_block),
                       true);
        return;
    }
    // What is applied is in sight.
    setLayerShown(true);
    // Worked out from the block's own values: a block read bad stays bad.
    m_workshop.takeValues(m_report->suggestedBlock(document->block(m_block)), false,
                          QStringLiteral("Applied the suggestions"));
}

void WorkshopSuggestions::setTarget(const std::optional<TargetAfrTable> &target)
{
    m_target = target;
    // Storing the standard as standardWord keeps it the standard after a restart; an existing
    // report is recomputed from the recordings already read, against the same basis.
    openUserSettings()->setValue(targetKey, target ? target->text() : standardWord);
    if (m_report)
        compute();
}

TargetAfrDialog::Sites WorkshopSuggestions::targetSites() const
{
    // The sites of the last report, else those of the E.C.U. connected, else their numbers.
    TargetAfrDialog::Sites sites;
    // Only a report that names its setup gives labels.
    if (m_report && m_report->setup) {
        sites.rpm = m_report->rpmLabels;
        sites.load = m_report->loadLabels;
        sites.standard = TargetAfrTable::standard(sites.load);
        sites.standardNote = QStringLiteral("shown for %1").arg(m_report->setup->text());
        return sites;
    }
    const auto [rows, columns] = m_sources.fuelSites();
    // The ECU's sites count only when both lists are full and no load label is empty.
    const bool connected = rows.size() == TargetAfrTable::sites &&
                           columns.size() == TargetAfrTable::sites && !columns.contains(QString());
    // A report without a setup skips the connected ECU's sites and falls through to the merged
    // standard.
    if (!m_report && connected) {
        sites.rpm = rows;
        sites.load = columns;
        sites.standard = TargetAfrTable::standard(columns);
        sites.standardNote = QStringLiteral("shown for the E.C.U. connected");
        return sites;
    }
    sites.standard = TargetAfrTable::standard();
    sites.standardNote =
        QStringLiteral("shown for a recording that does not say which E.C.U. made it: the "
                       "richest of every E.C.U., boost from load site %1 on")
            .arg(TargetAfrTable::firstPossibleBoostSite());
    return sites;
}

void WorkshopSuggestions::editTargetAfr()
{
    auto *dialog = new TargetAfrDialog(m_target, targetSites(), m_op, &m_workshop);
    // open() returns at once; the dialog deletes itself when closed, and OK reaches setTarget
    // through the signal.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TargetAfrDialog::targetAccepted, this, &WorkshopSuggestions::setTarget);
    dialog->open();
}

void WorkshopSuggestions::setOptions(const SuggestionOptions &options)
{
    m_options = options;
    m_options.save(*openUserSettings());
    if (m_report)
        compute();
}

void WorkshopSuggestions::editOptions()
{
    auto *dialog = new SuggestionOptionsDialog(m_options, m_op, &m_workshop);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SuggestionOptionsDialog::optionsAccepted, this,
            &WorkshopSuggestions::setOptions);
    dialog->open();
}

void WorkshopSuggestions::showReport()
{
    if (!m_report || !m_view) {
        m_workshop.say(QStringLiteral("There is no report yet: \"Suggest from Recording...\" "
                                      "makes one."),
                       true);
        return;
    }
    m_view->showAndActivate();
}

bool WorkshopSuggestions::layerShown() const
{
    return m_layer && !m_layer->hidden();
}

void WorkshopSuggestions::setLayerShown(bool shown)
{
    // No signal without a layer or when nothing changes.
    if (!m_layer || shown == layerShown())
        return;
    m_layer->setHidden(!shown);
    emit layerShownChanged(shown);
}

void WorkshopSuggestions::toggleLayer()
{
    setLayerShown(!layerShown());
    // Said after the toggle, so it reports the state now in force.
    if (!m_report)
        m_workshop.say(QStringLiteral("There are no suggestions yet: \"Suggest from "
                                      "Recording...\" makes them."));
    else
        m_workshop.say(layerShown() ? QStringLiteral("The suggestions are shown.")
                                    : QStringLiteral("The suggestions are hidden: the grid "
                                                     "shows the map's values."));
}

void WorkshopSuggestions::forget()
{
    m_loader->cancel();
    m_pending.clear();
    m_recordings.clear();
    m_basis.clear();
    dropReport();
    // Both block choices are forgotten, so the next fuelBlock() looks the block up again.
    m_chosenFuelBlock = m_foundFuelBlock = 0;
}

void WorkshopSuggestions::dropReport()
{
    m_report.reset();
    if (m_layer)
        m_layer->clear();
    // The view is emptied and hidden, not deleted, so it is reused for the next report.
    if (m_view)
        m_view->clear();
}
