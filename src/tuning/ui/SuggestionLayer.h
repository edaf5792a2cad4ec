#pragma once

#include "tuning/SuggestionReport.h"

#include <QIdentityProxyModel>

#include <optional>

// The suggestion layer over the workshop's grid: on the fuel block, a cell with a suggestion
// shows "old → new" and the change in per cent on a colour that warms with the size of the
// change; a cell without one shows its sample count in grey, the reason on hover. Other
// blocks, and editing, pass through to the grid's own model unchanged.
class SuggestionLayer : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The report over `block` (shown while the grid shows that block).
    void show(const SuggestionReport &report, int block);
    void clear();
    bool showing() const { return m_report.has_value(); }

    QVariant data(const QModelIndex &index, int role) const override;

    // The colour of a change of `pct` per cent, from pale green (none) to red (`limitPct` or
    // more, either way).
    static QColor changeColour(double pct, double limitPct);

private:
    std::optional<SuggestionReport> m_report;
    int m_block = 1;
};
