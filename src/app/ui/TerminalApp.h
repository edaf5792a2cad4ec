#pragma once

#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ui/QtOperator.h"
#include "link/QtSerialLine.h"
#include "MainWindow.h"

class SoundPlayer;

// The terminal program: the real serial line, the Qt operator and clock, the terminal and its
// main window, and the start-up through the splash window.
class TerminalApp
{
public:
    explicit TerminalApp(SoundPlayer &sound);

    // The splash opens first, the main window loads behind it, the start sound plays to its
    // end, then the splash gives way to the placed main window.
    void startUp();

    MainWindow &window() { return m_window; }
    Terminal &terminal() { return m_terminal; }

private:
    SoundPlayer &m_sound;
    QtSerialLine m_line;
    QtOperator m_operator;
    SystemClock m_clock;
    Terminal m_terminal;
    MainWindow m_window;
};
