#pragma once

#include "tuning/TargetAfrTable.h"

#include <QDialog>

class Operator;
class QTableWidget;

// "Target AFR" (TargetAfrDialog): the target air/fuel ratios as a 16 x 16 grid the tuner
// edits (rows: RPM sites, columns: load sites); "Standard" puts back the standard table, "One
// Value..." sets every cell. OK keeps the table only when every cell holds a ratio.
class TargetAfrDialog : public QDialog
{
    Q_OBJECT
public:
    TargetAfrDialog(const TargetAfrTable &table, Operator &op, QWidget *parent = nullptr);

    // The table as the grid holds it; nothing when a cell is not a ratio (the first one
    // named in `error`).
    std::optional<TargetAfrTable> table(QString *error = nullptr) const;

signals:
    void tableAccepted(const TargetAfrTable &table);

public slots:
    void accept() override;

private:
    void fill(const TargetAfrTable &table);

    Operator &m_op;
    QTableWidget *m_grid;
};
