#pragma once

#include "tuning/SuggestionReport.h"

#include <QIdentityProxyModel>

#include <optional>

// The suggestion layer over the workshop's grid: on the fuel block, a cell with a suggestion
// shows "old → new" and the change in per cent on a colour that warms with the size of the
// change; a cell without one shows its value in grey, the reason on hover. The layer can be
// hidden (the grid as it is) and shown again. Other blocks, and editing, pass through to the
// grid's own model unchanged.
class SuggestionLayer : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The report over `block` (shown while the grid shows that block).
    void show(const SuggestionReport &report, int block);
    void clear();
    bool showing() const { return m_report.has_value() && !m_hidden; }
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);

    QVariant data(const QModelIndex &index, int role) const override;

    // The colour of a change of `pct` per cent, from pale green (none) to red (`limitPct` or
    // more, either way).
    static QColor changeColour(double pct, double limitPct);

private:
    void allChanged();

    std::optional<SuggestionReport> m_report;
    int m_block = 1;
    bool m_hidden = false;
};
