#pragma once

#include "WindowPlacement.h"

class QWidget;

// Shows a top-level window placed by its rules on the screen it will appear on.
void showPlaced(QWidget *window, const WindowPlacement::Rules &rules);
