#pragma once

#include "tuning/SuggestionReport.h"

#include <QWidget>

class Operator;
class QLabel;
class QTableWidget;

// The suggestion report (SuggestionReport): a line per cell the recordings reached (samples,
// seconds, median AFR, target, old, new, reason), the gate counts above, and "Save as CSV..."
// (SaveSuggestionReport) writing every cell as the command line prints it.
class SuggestionReportView : public QWidget
{
    Q_OBJECT
public:
    SuggestionReportView(Operator &op, QString folder, QWidget *parent = nullptr);

    void show(const SuggestionReport &report, int block, const QString &sources);
    bool saveTo(const QString &path);

private:
    Operator &m_op;
    QString m_folder;
    SuggestionReport m_report;
    QLabel *m_summary;
    QTableWidget *m_table;
};
