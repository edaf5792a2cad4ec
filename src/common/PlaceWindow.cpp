/*
 * Shows a window on the primary screen, maximised when the rules choose that, else at the rules'
 * geometry for its size clipped to the free area.
 */
#include "PlaceWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void showPlaced(QWidget *window, const WindowPlacement::Rules &rules)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen, a 1024 by 768 area stands in. The kind uses the full width, the geometry the
    // area that excludes panels.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int screenWidth = screen ? screen->geometry().width() : area.width();
    const auto kind = WindowPlacement::kindFor(screenWidth, rules);
    if (kind == WindowPlacement::Kind::Maximised) {
        window->showMaximized();
        return;
    }
    const QSize size = window->size().boundedTo(area.size());
    window->setGeometry(WindowPlacement::geometryFor(kind, area, size, rules));
    window->show();
}
