#pragma once

#include "SatelliteWindows.h"

#include <QMainWindow>
#include <QPointer>

class PanelBinder;
class SplashWindow;
class SoundPlayer;
class Terminal;
class QAction;

// The terminal's main window (form1): the programmer display, the live data, the menus. It
// binds the terminal's control panel to its widgets, sends the keyboard to the key map before
// any control sees it, and forwards clicks and menu commands; the panel, the touch panels, the
// menus and the windows it opens are built and kept apart (MainPanelBuilder, TouchPanels,
// MainMenus, SatelliteWindows).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Terminal &terminal, SoundPlayer &sound, QWidget *parent = nullptr);
    ~MainWindow() override;

    QAction *action(const QString &name) const;
    PanelBinder &binder() { return *m_binder; }
    SatelliteWindows &satellites() { return *m_satellites; }

    // Places the window by the screen's width and shows it.
    void placeAndShow();
    void openLogger() { m_satellites->openLogger(); }
    void openGauges() { m_satellites->openGauges(); }
    QWidget *chartWindow() const { return m_satellites->chartWindow(); }
    QWidget *programmerWindow() const { return m_satellites->programmerWindow(); }
    QWidget *logWindow() const { return m_satellites->logWindow(); }
    QWidget *workshop() const { return m_satellites->workshop(); }
    QWidget *logViewer() const { return m_satellites->logViewer(); }
    // Whether keys reach the key map before the window's controls.
    bool keyPreview() const { return m_keyPreview; }

    // Help > Quick keys and Help > About.
    void showQuickKeys();
    void showAbout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Terminal &m_terminal;
    SoundPlayer &m_sound;
    SatelliteWindows *m_satellites;
    PanelBinder *m_binder = nullptr;
    QPointer<SplashWindow> m_about;
    bool m_keyPreview = true;
    bool m_closing = false;
};
