/*
 * Chooses how a window is placed from the screen width in twips, then computes its rectangle, and
 * clamps that rectangle into an available area less the desktop frame.
 */
#include "WindowPlacement.h"

namespace WindowPlacement {

Kind kindFor(int screenWidthPixels, const Rules &rules)
{
    // A 1674-pixel screen is 25110 twips, above the main window's 25100, so Centred; 1673 pixels
    // give 25095, which falls to CentredAtTop.
    const int twips = screenWidthPixels * twipsPerPixel;
    if (twips > rules.centredAboveTwips)
        return Kind::Centred;
    if (twips > rules.atTopAboveTwips)
        return Kind::CentredAtTop;
    return Kind::Maximised;
}

QRect geometryFor(Kind kind, const QRect &screen, const QSize &window, const Rules &rules)
{
    const int x = screen.x() + (screen.width() - window.width()) / 2;
    const int y = kind == Kind::Centred ? screen.y() + (screen.height() - window.height()) / 2
                                        : screen.y() + rules.topMargin;
    return QRect(QPoint(x, y), window);
}

QRect placeInside(Kind kind, const QRect &area, const QSize &window, const QMargins &frame,
                  const Rules &rules)
{
    const QRect inner = area.marginsRemoved(frame);
    QRect placed = geometryFor(kind, inner, window.boundedTo(inner.size()), rules);
    // The window is already no larger than inner, so these moves only shift it back inside; top
    // and left are moved last, so those edges stay in view.
    placed.moveBottom(qMin(placed.bottom(), inner.bottom()));
    placed.moveTop(qMax(placed.top(), inner.top()));
    placed.moveRight(qMin(placed.right(), inner.right()));
    placed.moveLeft(qMax(placed.left(), inner.left()));
    return placed;
}

} // namespace WindowPlacement
