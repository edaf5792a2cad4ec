#pragma once

#include "tuning/SuggestionOptions.h"

#include <QDialog>

#include <vector>

class Operator;
class QDoubleSpinBox;

// "Suggestion Options" (SuggestionOptionsDialog): every gate and limit of the fuel suggestions,
// one field each (named by its option, "delay-ms"), within its limits; "Defaults" puts back
// the defaults. OK keeps the options only when they go together.
class SuggestionOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    SuggestionOptionsDialog(const SuggestionOptions &options, Operator &op,
                            QWidget *parent = nullptr);

    SuggestionOptions options() const;

signals:
    void optionsAccepted(const SuggestionOptions &options);

public slots:
    void accept() override;

private:
    void fill(const SuggestionOptions &options);

    Operator &m_op;
    std::vector<QDoubleSpinBox *> m_fields; // in the order of SuggestionOptions::fields()
};
