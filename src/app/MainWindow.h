#pragma once

#include <QMainWindow>

class PanelBinder;
class Terminal;
class QAction;
class QLabel;
class QMenu;

// The terminal's main window (form1): the programmer display, the live data, the menus. It
// binds the terminal's control panel to its widgets and forwards clicks and menu commands.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(Terminal &terminal, QWidget *parent = nullptr);

    QAction *action(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildPanel();
    void buildMenus();
    QWidget *buildRefPoints();
    QWidget *buildDataFrame();
    QWidget *buildGauges();
    QAction *addEntry(QMenu *menu, const char *name, const QString &caption,
                      const QKeySequence &shortcut = {});
    void openPortSettings();

    Terminal &m_terminal;
    PanelBinder *m_binder = nullptr;
};
