#pragma once

#include "link/KeyCodes.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QPushButton;
class QWidget;
class Terminal;

// The main window's two touch panels: "Touch Keys" (AFRgauge), the programmer's keys for a
// touch screen, and "Touch Functions" (TouchFuncDisplay), shown in the gauges' place. Touch
// keys take no focus: the keyboard stays with the key map. The buttons carry their own
// connections; the builder need not outlive them.
class TouchPanels
{
public:
    explicit TouchPanels(Terminal &terminal);

    QWidget *buildTouchKeys();
    QWidget *buildTouchFunctions();

private:
    // A panel's buttons, in rows of `columns`.
    struct Grid
    {
        QGridLayout *grid;
        int columns;
        int minimumHeight = 0;
        int count = 0;
        void add(QPushButton *button);
    };
    QPushButton *touchButton(const char *name, const QString &caption,
                             std::function<void()> action);
    // Buttons that send the key of their caption.
    void addKeys(Grid &panel, std::initializer_list<std::pair<const char *, Key>> keys);

    Terminal &m_terminal;
};
