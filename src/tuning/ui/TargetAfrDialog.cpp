#include "TargetAfrDialog.h"

#include "common/NumberFormat.h"
#include "common/Operator.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TargetAfrDialog::TargetAfrDialog(const TargetAfrTable &table, Operator &op, QWidget *parent)
    : QDialog(parent), m_op(op)
{
    setObjectName(QStringLiteral("TargetAfrDialog"));
    setWindowTitle(QStringLiteral("Target AFR"));
    resize(900, 560);
    constexpr int n = TargetAfrTable::sites;
    m_grid = new QTableWidget(n, n, this);
    m_grid->setObjectName(QStringLiteral("TargetAfrGrid"));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    fill(table);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("TargetAfrButtons"));
    auto *standard = buttons->addButton(QStringLiteral("&Standard"), QDialogButtonBox::ResetRole);
    standard->setObjectName(QStringLiteral("TargetAfrStandard"));
    auto *one = buttons->addButton(QStringLiteral("&One Value..."), QDialogButtonBox::ActionRole);
    one->setObjectName(QStringLiteral("TargetAfrOneValue"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TargetAfrDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TargetAfrDialog::reject);
    connect(standard, &QPushButton::clicked, this, [this] { fill(TargetAfrTable::standard()); });
    connect(one, &QPushButton::clicked, this, [this] {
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
        fill(*table);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
}

void TargetAfrDialog::fill(const TargetAfrTable &table)
{
    for (int row = 0; row < TargetAfrTable::sites; ++row)
        for (int column = 0; column < TargetAfrTable::sites; ++column) {
            auto *item = new QTableWidgetItem(shortestText(table.at(row, column)));
            item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(row, column, item);
        }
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
            fields << (field.isEmpty() ? QStringLiteral("?") : field);
        }
        text += fields.join(u',') + u'\n';
    }
    return TargetAfrTable::parse(text, error);
}

void TargetAfrDialog::accept()
{
    QString error;
    const std::optional<TargetAfrTable> edited = table(&error);
    if (!edited) {
        m_op.beep();
        m_op.message(QStringLiteral("The target table is not kept: %1.").arg(error),
                     Operator::Icon::Error, QStringLiteral("Target AFR"));
        return;
    }
    emit tableAccepted(*edited);
    QDialog::accept();
}
