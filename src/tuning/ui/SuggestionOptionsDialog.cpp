/*
 * Edits SuggestionOptions through one spin box per entry of SuggestionOptions::fields(). The boxes
 * are kept in m_fields in the same order, so fill and options pair box i with field i. OK checks
 * the whole set with problem(), and only then emits optionsAccepted and closes.
 */
#include "SuggestionOptionsDialog.h"

#include "common/Operator.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SuggestionOptionsDialog::SuggestionOptionsDialog(const SuggestionOptions &options, Operator &op,
                                                 QWidget *parent)
    : QDialog(parent), m_op(op)
{
    setObjectName(QStringLiteral("SuggestionOptionsDialog"));
    setWindowTitle(QStringLiteral("Suggestion Options"));
    auto *form = new QFormLayout;
    // Range, decimals and unit come from the field, so a value outside its limits cannot be
    // entered.
    for (const SuggestionOptions::Field &f : SuggestionOptions::fields()) {
        auto *box = new QDoubleSpinBox(this);
        box->setObjectName(f.key);
        box->setDecimals(f.decimals);
        box->setRange(f.lowest, f.highest);
        box->setSuffix(f.unit.isEmpty() ? QString() : u' ' + f.unit);
        box->setToolTip(f.help);
        box->setAccelerated(true);
        auto *label = new QLabel(f.label + u':', this);
        label->setBuddy(box);
        form->addRow(label, box);
        m_fields.push_back(box);
    }
    // Runs after every box has its range, so setValue clamps each value into it.
    fill(options);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("SuggestionOptionsButtons"));
    auto *defaults = buttons->addButton(QStringLiteral("De&faults"), QDialogButtonBox::ResetRole);
    defaults->setObjectName(QStringLiteral("SuggestionOptionsDefaults"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SuggestionOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SuggestionOptionsDialog::reject);
    // Defaults only refills the boxes; nothing is emitted until OK.
    connect(defaults, &QPushButton::clicked, this, [this] { fill(SuggestionOptions()); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SuggestionOptionsDialog::fill(const SuggestionOptions &options)
{
    const std::vector<SuggestionOptions::Field> &fields = SuggestionOptions::fields();
    for (size_t i = 0; i < fields.size(); ++i)
        m_fields[i]->setValue(fields[i].get(options));
}

SuggestionOptions SuggestionOptionsDialog::options() const
{
    // Starts from a default set, so any member not written through fields() keeps its default.
    SuggestionOptions options;
    const std::vector<SuggestionOptions::Field> &fields = SuggestionOptions::fields();
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].set(options, m_fields[i]->value());
    return options;
}

void SuggestionOptionsDialog::accept()
{
    const SuggestionOptions chosen = options();
    const QString problem = chosen.problem();
    // On a problem the dialog stays open with the values as typed, and nothing is emitted.
    if (!problem.isEmpty()) {
        m_op.beep();
        m_op.message(QStringLiteral("The options are not kept: %1.").arg(problem),
                     Operator::Icon::Error, QStringLiteral("Suggestion Options"));
        return;
    }
    emit optionsAccepted(chosen);
    QDialog::accept();
}
