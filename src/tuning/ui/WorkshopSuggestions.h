#pragma once

#include "TargetAfrDialog.h"
#include "tuning/SuggestionOptions.h"
#include "tuning/SuggestionReport.h"
#include "tuning/TargetAfrTable.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class MapWorkshop;
class Operator;
class RecordingLoader;
class SuggestionLayer;
class SuggestionReportView;
class WorkshopSources;
class QAbstractItemModel;
struct RecordingData;

// The map workshop's fuel suggestions: "Suggest from Recording..." reads one or more
// recordings (on a thread of their own) and lays the suggestions over the fuel block's grid;
// "Apply Suggestions" puts those in the grid's selection into the map as one undoable change;
// "Target AFR..." edits the target table and "Suggestion Options..." the gates and limits,
// both kept in the user's settings; the layer can be hidden and shown; "Suggestion Report..."
// opens the report window. Nothing is applied by itself, and a reading that finishes while the
// tuner works never changes the block shown, what is being typed, or where the keyboard is.
class WorkshopSuggestions : public QObject
{
    Q_OBJECT
public:
    // `sources` tells the fuel map the ECU sent; both outlive the suggestions.
    WorkshopSuggestions(MapWorkshop &workshop, Operator &op, const WorkshopSources &sources,
                        QString recordingsFolder);
    ~WorkshopSuggestions() override;

    // The grid's model with the suggestion layer over it.
    QAbstractItemModel *layerOver(QAbstractItemModel *gridModel);

    // The dialogs: the recordings, then the block.
    void suggestFromRecording();
    // Reads the recordings and suggests for `block`; the report comes with suggested().
    void suggestFrom(const QStringList &paths, int block);
    void applySuggestions();
    void editTargetAfr();
    void editOptions();
    void showReport();
    void toggleLayer();
    void setLayerShown(bool shown);
    bool layerShown() const;
    // The map has been replaced: its suggestions no longer hold.
    void forget();

    // The block matching the fuel map the ECU sent (0 when none), and the fuel block: the one
    // the tuner chose, else the one found matching (kept when its values are edited), else 1.
    int sentFuelBlock() const;
    int fuelBlock() const;
    void chooseFuelBlock(int block);
    const std::optional<SuggestionReport> &report() const { return m_report; }
    int block() const { return m_block; }
    // The tuner's target table; nothing: the standard of the recordings' own load sites.
    const std::optional<TargetAfrTable> &target() const { return m_target; }
    void setTarget(const std::optional<TargetAfrTable> &target);
    const SuggestionOptions &options() const { return m_options; }
    void setOptions(const SuggestionOptions &options);
    SuggestionReportView *reportView() const;

signals:
    void suggested();
    void layerShownChanged(bool shown);

private:
    void loadNext();
    void compute();
    void dropReport();
    TargetAfrDialog::Sites targetSites() const;

    MapWorkshop &m_workshop;
    Operator &m_op;
    const WorkshopSources &m_sources;
    QString m_recordingsFolder;
    SuggestionOptions m_options;
    std::optional<TargetAfrTable> m_target;
    SuggestionLayer *m_layer = nullptr;
    RecordingLoader *m_loader;
    QStringList m_pending;
    QStringList m_names;
    std::vector<std::shared_ptr<const RecordingData>> m_recordings;
    int m_block = 1;
    int m_chosenFuelBlock = 0;
    mutable int m_foundFuelBlock = 0;
    // The block as the recordings found it: a new target corrects these values, never ones
    // already corrected from the same recordings.
    QByteArray m_basis;
    std::optional<SuggestionReport> m_report;
    QPointer<SuggestionReportView> m_view;
};
