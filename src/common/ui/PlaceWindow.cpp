/*
 * Shows top-level windows at a remembered place or at one derived from the rules, inside the
 * primary screen's available area, and stores each window's geometry per user under "Windows/"
 * followed by its object name. showPlaced() tries the saved rectangle first, then either maximises
 * the window or places it by the rules, and queues keepInside() to correct the place once the
 * desktop has framed the window. rememberPlacement() writes what showPlaced() reads, and removes
 * the entry for maximised or full-screen windows so that they are placed by the rules again.
 */
#include "PlaceWindow.h"

#include "common/UserSettings.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QWindow>

namespace {

QString key(const QWidget *window)
{
    return QStringLiteral("Windows/") + window->objectName();
}

// The frame the desktop puts around a window (title bar and borders), as it frames the other
// windows of the program; none before it has framed one.
QMargins desktopFrame(const QWidget *window)
{
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->windowHandle() && !other->isMaximized() &&
            !other->isFullScreen()) {
            const QMargins frame = other->windowHandle()->frameMargins();
            if (!frame.isNull())
                return frame;
        }
    return {};
}

} // namespace

void showPlaced(QWidget *window, const WindowPlacement::Rules &rules)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Without a screen the rules judge a width of 1024 pixels: that is 15360 twips, below the main
    // window's 19000, so the window is Maximised.
    const int screenWidth = screen ? screen->geometry().width() : area.width();

    const QMargins frame = desktopFrame(window);
    const QRect remembered = openUserSettings()->value(key(window)).toRect();
    // The saved place is used only if it still fits the area together with the frame and is not
    // below the window's minimum size hint; a missing setting gives an invalid QRect and is
    // skipped.
    if (remembered.isValid() && area.contains(remembered.marginsAdded(frame)) &&
        remembered.width() >= window->minimumSizeHint().width() &&
        remembered.height() >= window->minimumSizeHint().height()) {
        window->setGeometry(remembered);
        window->show();
        return;
    }
    const auto kind = WindowPlacement::kindFor(screenWidth, rules);
    if (kind == WindowPlacement::Kind::Maximised) {
        // The normal geometry is set to the area first, so leaving the maximised state returns to
        // a size that fits.
        window->setGeometry(area);
        window->showMaximized();
        return;
    }
    // The frame inside the area, as far as the frames of the windows shown tell it; once this
    // window has its own frame it is brought inside by that.
    window->setGeometry(WindowPlacement::placeInside(kind, area, window->size(), frame, rules));
    window->show();
    // Queued so that it runs after the show has been processed, when the window may have its own
    // frame; keepInside() does nothing while the window is not visible.
    QMetaObject::invokeMethod(
        window, [window] { keepInside(window); }, Qt::QueuedConnection);
}

void rememberPlacement(const QWidget *window)
{
    // Removing the key makes the next showPlaced() apply the rules, which maximise the window
    // again on a narrow screen.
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
    // The frame is the title bar and borders: a frame of 1030x800 around a 1024x768 window gives
    // 6x32.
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
