#pragma once

#include <QString>

// The start sound (driveby.wav): beside the program in a build, in the program's data folder
// once installed. Played at start-up, by About and at exit.
QString startSoundPath();
