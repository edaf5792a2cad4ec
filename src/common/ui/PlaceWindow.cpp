#include "PlaceWindow.h"

#include "common/UserSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

QString key(const QWidget *window)
{
    return QStringLiteral("Windows/") + window->objectName();
}

} // namespace

void showPlaced(QWidget *window, const WindowPlacement::Rules &rules)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int screenWidth = screen ? screen->geometry().width() : area.width();

    const QRect remembered = openUserSettings()->value(key(window)).toRect();
    if (remembered.isValid() && area.contains(remembered) &&
        remembered.width() >= window->minimumSizeHint().width() &&
        remembered.height() >= window->minimumSizeHint().height()) {
        window->setGeometry(remembered);
        window->show();
        return;
    }
    const auto kind = WindowPlacement::kindFor(screenWidth, rules);
    if (kind == WindowPlacement::Kind::Maximised) {
        window->setGeometry(area);
        window->showMaximized();
        return;
    }
    // Shrunk to fit the area first, then placed, then moved back into the area.
    const QSize size = window->size().boundedTo(area.size());
    QRect placed = WindowPlacement::geometryFor(kind, area, size, rules);
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    placed.moveTop(qMax(placed.top(), area.top()));
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveLeft(qMax(placed.left(), area.left()));
    window->setGeometry(placed);
    window->show();
}

void rememberPlacement(const QWidget *window)
{
    if (window->isMaximized() || window->isFullScreen())
        openUserSettings()->remove(key(window));
    else
        openUserSettings()->setValue(key(window), window->geometry());
}

void keepInside(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || window->isMaximized() || window->isFullScreen() || !window->isVisible())
        return;
    const QRect area = screen->availableGeometry();
    if (area.contains(window->frameGeometry()))
        return;
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize fitted = window->size().boundedTo(area.size() - frame);
    if (fitted != window->size())
        window->resize(fitted.expandedTo(window->minimumSizeHint()));
    QRect placed = window->frameGeometry();
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    placed.moveTop(qMax(placed.top(), area.top()));
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveLeft(qMax(placed.left(), area.left()));
    window->move(placed.topLeft());
}
