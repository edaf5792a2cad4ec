#include "WorkshopSuggestions.h"

#include "common/Operator.h"
#include "common/UserSettings.h"
#include "maps/ui/MapWorkshop.h"
#include "maps/WorkshopSources.h"
#include "recording/RecordingLoader.h"
#include "SuggestionLayer.h"
#include "SuggestionReportView.h"
#include "TargetAfrDialog.h"
#include "tuning/FuelBlockFinder.h"
#include "tuning/FuelSuggestions.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString targetKey = QStringLiteral("Tuning/TargetAfr");

} // namespace

WorkshopSuggestions::WorkshopSuggestions(MapWorkshop &workshop, Operator &op,
                                         const WorkshopSources &sources, QString recordingsFolder)
    : QObject(&workshop), m_workshop(workshop), m_op(op), m_sources(sources),
      m_recordingsFolder(std::move(recordingsFolder)), m_target(TargetAfrTable::standard()),
      m_loader(new RecordingLoader(this))
{
    if (const auto kept = TargetAfrTable::parse(openUserSettings()->value(targetKey).toString()))
        m_target = *kept;
    connect(m_loader, &RecordingLoader::progress, this, [this](int percent) {
        m_workshop.say(QStringLiteral("Reading %1: %2 %").arg(m_names.constLast()).arg(percent));
    });
    connect(m_loader, &RecordingLoader::loaded, this,
            [this](std::shared_ptr<const RecordingData> data) {
                if (!data->error.isEmpty()) {
                    m_pending.clear();
                    m_workshop.say(QStringLiteral("%1 cannot be read: %2. Nothing was suggested.")
                                       .arg(QDir::toNativeSeparators(data->path), data->error),
                                   true);
                    return;
                }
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
    return document ? FuelBlockFinder::find(document->blocksOf(), sent) : 0;
}

int WorkshopSuggestions::fuelBlock() const
{
    if (m_chosenFuelBlock)
        return m_chosenFuelBlock;
    if (!m_foundFuelBlock)
        m_foundFuelBlock = sentFuelBlock();
    return m_foundFuelBlock ? m_foundFuelBlock : 1;
}

void WorkshopSuggestions::chooseFuelBlock(int block)
{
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
    chooseFuelBlock(blocks.value(*chosen, found));
    suggestFrom(paths, fuelBlock());
}

void WorkshopSuggestions::suggestFrom(const QStringList &paths, int block)
{
    const MapDocument *document = m_workshop.document();
    m_block = block;
    m_basis = document ? document->block(block) : QByteArray();
    m_pending = paths;
    m_names.clear();
    m_recordings.clear();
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
    if (!m_workshop.document() || m_recordings.empty() || m_basis.size() != MapDocument::cells)
        return;
    std::vector<const RecordingData *> pooled;
    for (const auto &data : m_recordings)
        pooled.push_back(data.get());
    SuggestionReport report = FuelSuggestions::compute(pooled, m_basis, m_target, m_options);
    if (!report.problems.isEmpty()) {
        m_workshop.say(report.problems.join(QStringLiteral("; ")) +
                           QStringLiteral(". Nothing was suggested."),
                       true);
        return;
    }
    m_report = std::move(report);
    m_workshop.showBlock(m_block);
    m_layer->show(*m_report, m_block);
    if (!m_view)
        m_view = new SuggestionReportView(m_op, m_recordingsFolder);
    m_view->show(*m_report, m_block, m_names.join(QStringLiteral(", ")));
    m_workshop.say(QStringLiteral("%1 suggestions for block %2 from %3 (gated: %4). Select the "
                                  "cells to take and \"Apply Suggestions\".")
                       .arg(m_report->suggestions())
                       .arg(m_block)
                       .arg(m_names.join(QStringLiteral(", ")), m_report->gateSummary()));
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
    if (m_workshop.currentBlock() != m_block) {
        m_workshop.say(QStringLiteral("The suggestions are for block %1: show it and select the "
                                      "cells to take.")
                           .arg(m_block),
                       true);
        return;
    }
    // Worked out from the block's own values: a block read bad stays bad.
    m_workshop.takeValues(m_report->suggestedBlock(document->block(m_block)), false,
                          QStringLiteral("Applied the suggestions"));
}

void WorkshopSuggestions::setTarget(const TargetAfrTable &target)
{
    m_target = target;
    openUserSettings()->setValue(targetKey, target.text());
    if (m_report)
        compute();
}

void WorkshopSuggestions::editTargetAfr()
{
    auto *dialog = new TargetAfrDialog(m_target, m_op, &m_workshop);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TargetAfrDialog::tableAccepted, this, &WorkshopSuggestions::setTarget);
    dialog->open();
}

void WorkshopSuggestions::forget()
{
    m_loader->cancel();
    m_pending.clear();
    m_recordings.clear();
    m_basis.clear();
    m_report.reset();
    m_chosenFuelBlock = m_foundFuelBlock = 0;
    if (m_layer)
        m_layer->clear();
}
