/*
 * Edits the target table as a 16 by 16 grid of ratio texts and tracks in m_standard whether the
 * grid still holds the standard targets. fill writes a whole table with the grid's signals
 * blocked, then sets that flag; any later itemChanged clears it. OK reports the standard as
 * nothing, so the caller keeps following each recording's own sites. Otherwise table() reads the
 * grid back through TargetAfrTable::parse, which checks every cell.
 */
#include "TargetAfrDialog.h"

#include "common/NumberFormat.h"
#include "common/Operator.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

TargetAfrDialog::TargetAfrDialog(const std::optional<TargetAfrTable> &target, Sites sites,
                                 Operator &op, QWidget *parent)
    : QDialog(parent), m_op(op), m_sites(std::move(sites))
{
    setObjectName(QStringLiteral("TargetAfrDialog"));
    setWindowTitle(QStringLiteral("Target AFR"));
    resize(980, 600);
    constexpr int n = TargetAfrTable::sites;
    m_grid = new QTableWidget(n, n, this);
    m_grid->setObjectName(QStringLiteral("TargetAfrGrid"));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    QStringList rows, columns;
    for (int i = 0; i < n; ++i) {
        // value() falls back to the site number past the end of a short list; trimmed drops
        // padding such as the blank in " 9psi".
        rows << m_sites.rpm.value(i, QString::number(i + 1)).trimmed();
        columns << m_sites.load.value(i, QString::number(i + 1)).trimmed();
    }
    m_grid->setVerticalHeaderLabels(rows);
    m_grid->setHorizontalHeaderLabels(columns);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("TargetAfrNote"));
    m_note->setWordWrap(true);
    // With no target given, the grid shows the standard table, marked as such.
    fill(target.value_or(m_sites.standard), !target);
    // A ratio changed by hand makes the table the tuner's own.
    connect(m_grid, &QTableWidget::itemChanged, this, [this] { markStandard(false); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("TargetAfrButtons"));
    auto *standardButton =
        buttons->addButton(QStringLiteral("&Standard"), QDialogButtonBox::ResetRole);
    standardButton->setObjectName(QStringLiteral("TargetAfrStandard"));
    auto *one = buttons->addButton(QStringLiteral("&One Value..."), QDialogButtonBox::ActionRole);
    one->setObjectName(QStringLiteral("TargetAfrOneValue"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TargetAfrDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TargetAfrDialog::reject);
    // Standard sets the flag back as well as the numbers.
    connect(standardButton, &QPushButton::clicked, this, [this] { fill(m_sites.standard, true); });
    connect(one, &QPushButton::clicked, this, [this] {
        // The answer is parsed as a whole table, so 16 lines would also do; several values on one
        // line fail as one line.
        const std::optional<QString> answer =
            m_op.inputBox(QStringLiteral("The target air/fuel ratio of every cell:"),
                          QStringLiteral("Target AFR"), QStringLiteral("14.7"));
        if (!answer)
            return;
        QString error;
        const std::optional<TargetAfrTable> table = TargetAfrTable::parse(*answer, &error);
        if (!table) {
            m_op.beep();
            m_op.message(error + u'.', Operator::Icon::Error, QStringLiteral("Target AFR"));
            return;
        }
        // A table set from one value counts as the tuner's own.
        fill(*table, false);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
}

void TargetAfrDialog::fill(const TargetAfrTable &table, bool standard)
{
    {
        // setItem fires itemChanged, which without the blocker would mark a freshly filled
        // standard as the tuner's own.
        const QSignalBlocker quiet(m_grid);
        for (int row = 0; row < TargetAfrTable::sites; ++row)
            for (int column = 0; column < TargetAfrTable::sites; ++column) {
                auto *item = new QTableWidgetItem(shortestText(table.at(row, column)));
                item->setTextAlignment(Qt::AlignCenter);
                // setItem deletes the item the cell held before.
                m_grid->setItem(row, column, item);
            }
    }
    markStandard(standard);
}

void TargetAfrDialog::markStandard(bool standard)
{
    m_standard = standard;
    m_note->setText(standard ? QStringLiteral("The standard targets: they follow each "
                                              "recording's own load sites (%1).")
                                   .arg(m_sites.standardNote)
                             : QStringLiteral("Your own targets, the same for every recording."));
}

std::optional<TargetAfrTable> TargetAfrDialog::table(QString *error) const
{
    // The grid's text is read as the table's own text, so the limits are checked once.
    QString text;
    for (int row = 0; row < TargetAfrTable::sites; ++row) {
        QStringList fields;
        for (int column = 0; column < TargetAfrTable::sites; ++column) {
            const QTableWidgetItem *item = m_grid->item(row, column);
            const QString field = item ? item->text().trimmed() : QString();
            // An empty or missing cell becomes "?", which parse rejects by line and column; left
            // empty, adjacent commas would merge and the line would merely count 15 ratios.
            fields << (field.isEmpty() ? QStringLiteral("?") : field);
        }
        text += fields.join(u',') + u'\n';
    }
    return TargetAfrTable::parse(text, error);
}

void TargetAfrDialog::accept()
{
    // The grid is not read: the standard leaves the targets to each recording's sites.
    if (m_standard) {
        emit targetAccepted(std::nullopt);
        QDialog::accept();
        return;
    }
    QString error;
    const std::optional<TargetAfrTable> edited = table(&error);
    // A bad cell keeps the dialog open, and the message names it.
    if (!edited) {
        m_op.beep();
        m_op.message(QStringLiteral("The target table is not kept: %1.").arg(error),
                     Operator::Icon::Error, QStringLiteral("Target AFR"));
        return;
    }
    emit targetAccepted(*edited);
    QDialog::accept();
}
