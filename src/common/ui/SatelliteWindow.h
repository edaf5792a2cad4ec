#pragma once

#include "common/WindowPlacement.h"

#include <QPointer>
#include <QWidget>

// A window opened from the main window that takes its place while it is open (logger, gauges,
// chart and programmer windows): the main window hides when it opens and comes back however it
// closes. One that opens beside the main window (the log viewer) leaves it as it is. The
// window shows where the tuner last left it, or by its placement rules, and remembers its
// place for the next time. It deletes itself when closed.
class SatelliteWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Beside { None, Main };

    SatelliteWindow(QWidget *mainWindow, const WindowPlacement::Rules &rules,
                    Beside beside = Beside::None);

    // Hides the main window (unless beside it), places this one and shows it.
    void open();

protected:
    // False keeps the window open (a close box during an operation that must end first).
    virtual bool mayClose() { return true; }
    // The window is closing: its last work before the main window comes back.
    virtual void leaving() {}
    // Runs after the window has shown itself by open().
    virtual void opened() {}

    void closeEvent(QCloseEvent *event) override;

private:
    // The main window this one hides while open (null when beside it).
    QPointer<QWidget> m_mainWindow;
    WindowPlacement::Rules m_rules;
};
