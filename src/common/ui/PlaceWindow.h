#pragma once

#include "common/WindowPlacement.h"

class QWidget;

// Shows a top-level window on the screen it will appear on: where the user last left it, when
// that still fits the screen's available area (without the desktop's panels); otherwise by
// its placement rules, never larger than the area and never reaching past it.
void showPlaced(QWidget *window, const WindowPlacement::Rules &rules);
// Keeps the window's size and place for its next showing (per-user settings, by its name).
void rememberPlacement(const QWidget *window);
// Brings a window that has grown past the available area (a layout that needed more room for
// a moment) back inside it: as small as it may be, then moved in.
void keepInside(QWidget *window);
