#pragma once

#include <QString>

// A progress bar on the error stream while it is a terminal ("Burning  [#####.....]  5/8"),
// nothing otherwise.
class Progress
{
public:
    Progress(const QString &label, int total);
    ~Progress() { done(); }
    void set(int count);
    void done();

private:
    QString m_label;
    int m_total;
    bool m_shown;
    bool m_started = false;
    bool m_done = false;
};
