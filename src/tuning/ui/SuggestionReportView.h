#pragma once

#include "tuning/SuggestionReport.h"

#include <QWidget>

class Operator;
class QLabel;
class QTableWidget;

// The suggestion report (SuggestionReport): a line per cell the recordings reached (its RPM and
// load sites by label, samples, seconds, median AFR, target, old, new, reason), the gate
// counts and the targets by load site above, and "Save as CSV..." (SaveSuggestionReport)
// writing every cell as the command line prints it.
class SuggestionReportView : public QWidget
{
    Q_OBJECT
public:
    SuggestionReportView(Operator &op, QString folder, QWidget *parent = nullptr);

    // The report shown (an open window changes in place: it takes no keyboard).
    void setReport(const SuggestionReport &report, int block, const QString &sources);
    // At the tuner's word: the window in front, with the keyboard.
    void showAndActivate();
    // A report that no longer holds (another map was opened): emptied and hidden.
    void clear();
    bool saveTo(const QString &path);

private:
    Operator &m_op;
    QString m_folder;
    SuggestionReport m_report;
    QLabel *m_summary;
    QTableWidget *m_table;
};
