#pragma once

#include <QString>

// Where the map chart's load-site labels come from, asked each time one is shown (the LOAD
// readout, the load axis), so they are those that stand then: the live display's chooser for
// the ECU's charts, the grid's headers for the map workshop's.
class ChartLoadLabels
{
public:
    virtual ~ChartLoadLabels() = default;

    // The label of load site 1..16 (not const: the live display gives its chooser only as a
    // mutable reference).
    virtual QString loadLabel(int loadSite) = 0;
};
