#pragma once

#include "common/ui/SatelliteWindow.h"

class PanelBinder;
class ProgrammerModel;
class QPlainTextEdit;

// A programmer window on screen: the maps window (Form2), the firmware window (Form7) or the
// screen capture window (Form6), with the buttons of its kind, the status line, the text boxes
// (description, map text, verify text, transfer log) and the progress bar. It forwards every
// click to its model and renders the model's panel. Its close box does what its leave button
// does.
class ProgrammerWindow : public SatelliteWindow
{
    Q_OBJECT
public:
    ProgrammerWindow(ProgrammerModel &model, QWidget *mainWindow);
    ~ProgrammerWindow() override;

    ProgrammerModel &model() { return m_model; }

signals:
    // The window has gone (after its leave actions).
    void left();

protected:
    bool mayClose() override;
    void leaving() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *textBox(const char *name, bool readOnly);
    void print();

    ProgrammerModel &m_model;
    PanelBinder *m_binder = nullptr;
    bool m_leaving = false;
};
