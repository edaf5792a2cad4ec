#pragma once

#include "link/KeyCodes.h"
#include "transfer/ProgrammerModel.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class PanelBinder;
class SoundPlayer;
class Terminal;
class QAction;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;

// The terminal's main window (form1): the programmer display, the live data, the menus. It
// binds the terminal's control panel to its widgets and forwards clicks and menu commands.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Terminal &terminal, SoundPlayer &sound, QWidget *parent = nullptr);
    // The windows opened from it (they have no parent, so that they show while it hides).
    ~MainWindow() override;

    QAction *action(const QString &name) const;
    PanelBinder &binder() { return *m_binder; }

    // Places the window by the screen's width and shows it.
    void placeAndShow();
    // The start sound, in the program's folder.
    static QString startSoundPath();
    // The logger window (Form4) and the gauges window (Form3), one of them at a time.
    void openLogger();
    void openGauges();
    // The chart window and the programmer window while they are open.
    QWidget *chartWindow() const { return m_chartWindow; }
    QWidget *programmerWindow() const { return m_programmer; }
    QWidget *logWindow() const { return m_logWindow; }
    // Whether keys reach the key map before the window's controls.
    bool keyPreview() const { return m_keyPreview; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPanel();
    void buildMenus();
    QWidget *buildRefPoints();
    QWidget *buildDataFrame();
    QWidget *buildTable();
    QWidget *buildGauges();
    // A touch panel's buttons, in rows of `columns`.
    struct TouchGrid
    {
        QGridLayout *grid;
        int columns;
        int minimumHeight = 0;
        int count = 0;
        void add(QPushButton *button);
    };
    QWidget *buildTouchKeys();
    QPushButton *touchButton(const char *name, const QString &caption,
                             std::function<void()> action);
    void addTouchKeys(TouchGrid &panel, std::initializer_list<std::pair<const char *, Key>> keys);
    QWidget *buildTouchFunctions();
    void showQuickKeys();
    void showAbout();
    QAction *addEntry(QMenu *menu, const char *name, const QString &caption,
                      const QKeySequence &shortcut = {});
    void openPortSettings();
    void openChartWindow();
    void openProgrammer(ProgrammerModel::Kind kind);
    bool isMenuShortcut(const QKeyEvent &key) const;

    Terminal &m_terminal;
    SoundPlayer &m_sound;
    PanelBinder *m_binder = nullptr;
    QPointer<QWidget> m_chartWindow;
    QPointer<QWidget> m_programmer;
    QPointer<QWidget> m_logWindow; // the logger or the gauges window
    bool m_keyPreview = true;
    bool m_closing = false;
};
