#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window goes on a screen of a given width. Each window has its rules: on a screen
// wider than `centredAboveTwips` it is centred both ways, wider than `atTopAboveTwips` centred
// across with its top `topMargin` pixels below the top, otherwise maximised (15 twips a pixel).
// The main window: above 25100 twips (1674 pixels and more) centred, above 19000 twips (1267
// pixels and more) at the top.
namespace WindowPlacement {

enum class Kind { Centred, CentredAtTop, Maximised };

constexpr int twipsPerPixel = 15;

struct Rules
{
    int centredAboveTwips;
    int atTopAboveTwips;
    int topMargin = 0;
};
inline constexpr Rules mainWindow{25100, 19000, 0};
// The chart window: wider than 800 pixels centred, wider than 640 pixels 3 pixels from the top.
inline constexpr Rules chartWindow{800 * twipsPerPixel, 640 * twipsPerPixel, 3};
// The maps and firmware windows (top at 50 twips) and the screen capture window (top at 0).
inline constexpr Rules programmerWindow{12000, 9600, 50 / twipsPerPixel};
inline constexpr Rules captureWindow{12000, 9600, 0};

Kind kindFor(int screenWidthPixels, const Rules &rules = mainWindow);
// The window's place for the first two kinds.
QRect geometryFor(Kind kind, const QRect &screen, const QSize &window,
                  const Rules &rules = mainWindow);
// The place of a window (inside its frame) for the first two kinds on the available `area`,
// such that the window with the desktop's `frame` around it lies inside the area: no larger
// than the area less the frame, placed by the rules, then moved back inside.
QRect placeInside(Kind kind, const QRect &area, const QSize &window, const QMargins &frame,
                  const Rules &rules = mainWindow);

} // namespace WindowPlacement
