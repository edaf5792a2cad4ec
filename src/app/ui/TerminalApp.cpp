/*
 * Builds the terminal on its serial line, operator and clock, and runs start-up behind the splash
 * window.
 */
#include "TerminalApp.h"

#include "common/SoundPlayer.h"
#include "SplashWindow.h"
#include "StartSound.h"

#include <QPointer>

// The initialiser relies on the header's declaration order: the line, operator and clock exist
// before the terminal takes them.
TerminalApp::TerminalApp(SoundPlayer &sound)
    : m_sound(sound), m_terminal(m_line, m_operator, m_clock), m_window(m_terminal, sound)
{
    m_operator.setParentWidget(&m_window);
}

void TerminalApp::startUp()
{
    // QPointer goes null if the splash is deleted while the sound plays, so the close below is
    // then skipped.
    QPointer<SplashWindow> splash = new SplashWindow(false);
    splash->showCentred();
    m_terminal.start();
    m_sound.playToEnd(startSoundPath());
    if (splash)
        splash->close();
    m_window.placeAndShow();
    if (m_terminal.offerJournal())
        m_window.openLogger();
}
