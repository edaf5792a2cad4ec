#pragma once

#include <QString>

// The device behind "Com N": the environment variable QUORVANTA_COMN if set (the demo launcher
// and the tests point it at the virtual ECU), else the per-user setting Ports/ComN, else the
// platform's own name (COMN on Windows, /dev/ttyS(N-1) elsewhere).
QString devicePathForPort(int port);
