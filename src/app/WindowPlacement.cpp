/*
 * Chooses how the main window is placed from the screen's width and works out the window's
 * rectangle for that choice.
 */
#include "WindowPlacement.h"

namespace WindowPlacement {

Kind kindFor(int screenWidthPixels)
{
    // A 1280-pixel screen gives 19200 twips: over 19000 but not over 25100, so CentredAtTop.
    const int twips = screenWidthPixels * twipsPerPixel;
    if (twips > 25100)
        return Kind::Centred;
    if (twips > 19000)
        return Kind::CentredAtTop;
    return Kind::Maximised;
}

QRect geometryFor(Kind kind, const QRect &screen, const QSize &window)
{
    const int x = screen.x() + (screen.width() - window.width()) / 2;
    const int y =
        kind == Kind::Centred ? screen.y() + (screen.height() - window.height()) / 2 : screen.y();
    return QRect(QPoint(x, y), window);
}

} // namespace WindowPlacement
