#pragma once

#include "tuning/TargetAfrTable.h"

#include <QDialog>

#include <optional>

class Operator;
class QLabel;
class QTableWidget;

// "Target AFR" (TargetAfrDialog): the target air/fuel ratios as a 16 x 16 grid the tuner
// edits, rows and columns headed by the sites' RPM and load labels ("9psi"). "Standard" puts
// back the standard targets, which follow each recording's own load sites (the grid shows
// them for the sites it is headed by); "One Value..." sets every cell. OK keeps the table only
// when every cell holds a ratio; the standard stays the standard until a cell is changed.
class TargetAfrDialog : public QDialog
{
    Q_OBJECT
public:
    struct Sites
    {
        QStringList rpm, load;   // 16 each; the site numbers when not known
        TargetAfrTable standard; // the standard targets for these sites
        QString standardNote;    // where the standard comes from
    };

    // `target` nothing: the standard.
    TargetAfrDialog(const std::optional<TargetAfrTable> &target, Sites sites, Operator &op,
                    QWidget *parent = nullptr);

    // The table as the grid holds it; nothing when a cell is not a ratio (the first one
    // named in `error`).
    std::optional<TargetAfrTable> table(QString *error = nullptr) const;
    bool standard() const { return m_standard; }

signals:
    // Nothing: the standard.
    void targetAccepted(const std::optional<TargetAfrTable> &target);

public slots:
    void accept() override;

private:
    void fill(const TargetAfrTable &table, bool standard);
    void markStandard(bool standard);

    Operator &m_op;
    Sites m_sites;
    QTableWidget *m_grid;
    QLabel *m_note;
    bool m_standard = false;
};
