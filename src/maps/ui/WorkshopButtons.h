#pragma once

class MapWorkshop;
class QGridLayout;
class WorkshopFiles;

// The map workshop's buttons, in rows of eight (every Alt key once), and the desktop's keys
// anywhere in the window; each runs its action once a value typed into a cell is in the map.
namespace WorkshopButtons {

// The buttons on a grid for `workshop`'s layout; the keys go on `workshop` itself.
QGridLayout *build(MapWorkshop &workshop, WorkshopFiles &files);

} // namespace WorkshopButtons
