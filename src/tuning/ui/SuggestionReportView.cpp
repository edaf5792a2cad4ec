/*
 * A top-level window, made with the Qt::Window flag, that lists a summary and one table row per
 * cell the recordings reached. setReport refills both without showing the window and keeps a copy
 * of the report. Save as CSV writes that copy's csv(), not the table's text. showAndActivate
 * brings the window forward, and clear empties and hides it.
 */
#include "SuggestionReportView.h"

#include "common/Operator.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

SuggestionReportView::SuggestionReportView(Operator &op, QString folder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_op(op), m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("SuggestionReport"));
    setWindowTitle(QStringLiteral("Fuel Suggestions"));
    resize(900, 600);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("SuggestionSummary"));
    m_summary->setWordWrap(true);
    // Nine columns, matching the header labels set next.
    m_table = new QTableWidget(0, 9, this);
    m_table->setObjectName(QStringLiteral("SuggestionTable"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("RPM"), QStringLiteral("Load"), QStringLiteral("Samples"),
         QStringLiteral("Seconds"), QStringLiteral("Median AFR"), QStringLiteral("Target"),
         QStringLiteral("Old"), QStringLiteral("New"), QStringLiteral("Reason")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    auto *save = new QPushButton(QStringLiteral("&Save as CSV..."), this);
    save->setObjectName(QStringLiteral("SaveSuggestionReport"));
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CloseSuggestionReport"));
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = m_op.saveFileName(QStringLiteral("Save the Suggestion Report"),
                                               m_folder, QStringLiteral("CSV files (*.csv)"));
        // An empty path means the tuner cancelled, so nothing is written.
        if (!path.isEmpty())
            saveTo(path);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
}

void SuggestionReportView::setReport(const SuggestionReport &report, int block,
                                     const QString &sources)
{
    m_report = report;
    // The last three strings go in one arg() call, so a % sequence inside the gate summary is not
    // taken for a later placeholder.
    m_summary->setText(
        QStringLiteral("Block %1 from %2: %3 records, %4 cells with a suggestion. "
                       "Gated samples: %5. %6%7")
            .arg(block)
            .arg(sources)
            .arg(report.records)
            .arg(report.suggestions())
            .arg(report.gateSummary(), report.targetSummary(),
                 report.caution.isEmpty() ? QString() : u' ' + report.caution + u'.'));
    // Emptied first, so rows of an earlier report do not stay.
    m_table->setRowCount(0);
    for (int row = 0; row < SuggestionReport::sites; ++row)
        for (int column = 0; column < SuggestionReport::sites; ++column) {
            const SuggestionReport::Cell &c = report.cell(row, column);
            // Cells that were neither sampled nor gated get no row.
            if (c.samples + c.gatedTotal() == 0)
                continue;
            QStringList fields = report.fields(row, column);
            // The table shows the site labels in the first two fields; the CSV keeps fields() as
            // it is.
            fields[0] = report.rpmSite(row);
            fields[1] = report.loadSite(column);
            // Appended at the end, so the rows follow the grid row by row.
            const int at = m_table->rowCount();
            m_table->insertRow(at);
            for (int i = 0; i < fields.size(); ++i)
                m_table->setItem(at, i, new QTableWidgetItem(fields[i]));
        }
    m_table->resizeColumnsToContents();
}

void SuggestionReportView::showAndActivate()
{
    // show() alone does not bring an already open window to the front or give it the keyboard.
    QWidget::show();
    raise();
    activateWindow();
}

void SuggestionReportView::clear()
{
    // Emptied too, so a save after clear writes an empty report.
    m_report = {};
    m_summary->clear();
    m_table->setRowCount(0);
    hide();
}

bool SuggestionReportView::saveTo(const QString &path)
{
    QString error;
    // Returns false after telling the operator; the Save button ignores the result.
    if (!TextCodec::writeFile(path, m_report.csv(), &error)) {
        m_op.beep();
        m_op.message(QStringLiteral("The report could not be saved to %1: %2.")
                         .arg(QDir::toNativeSeparators(path), error),
                     Operator::Icon::Error, QStringLiteral("Fuel Suggestions"));
        return false;
    }
    return true;
}
