#pragma once

#include "recording/LastRowsView.h"

#include <QDialog>

class QLabel;

// The wait at the end of the program for a recording's last rows (LastRowsWindow): which
// file, how much of it the disk has still to take, and "Stop Waiting..." (closing the window
// asks the same). It blocks the other windows while it is up.
class LastRowsWindow : public QDialog, public LastRowsView
{
    Q_OBJECT
public:
    explicit LastRowsWindow(QWidget *parent = nullptr);

    void showWaiting(const QString &path, qint64 bytesLeft) override;
    bool takeStopRequest() override;
    void closeWaiting() override;

protected:
    void reject() override;

private:
    QLabel *m_text;
    bool m_stopAsked = false;
};
