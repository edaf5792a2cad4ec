#pragma once

#include <QString>

// What the end of the program shows while a stopped recording's last rows are still on their
// way to a disk that does not take them (a stalled USB stick, a network share): the file and
// how much of it is left, kept up to date, and the operator's wish to stop waiting.
class LastRowsView
{
public:
    virtual ~LastRowsView() = default;
    // Shows the wait, or updates it.
    virtual void showWaiting(const QString &path, qint64 bytesLeft) = 0;
    // True once for each time the operator asked to stop waiting.
    virtual bool takeStopRequest() = 0;
    virtual void closeWaiting() = 0;
};
