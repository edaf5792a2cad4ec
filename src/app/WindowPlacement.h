#pragma once

#include <QRect>
#include <QSize>

// Where the main window goes on a screen of a given width: wider than 25100 twips (at 15 twips
// a pixel, 1674 pixels and more) centred both ways, wider than 19000 twips (1267 pixels and
// more) centred across with its top at the top, otherwise maximised.
namespace WindowPlacement {

enum class Kind { Centred, CentredAtTop, Maximised };

constexpr int twipsPerPixel = 15;

Kind kindFor(int screenWidthPixels);
// The window's top-left corner for the first two kinds.
QRect geometryFor(Kind kind, const QRect &screen, const QSize &window);

} // namespace WindowPlacement
