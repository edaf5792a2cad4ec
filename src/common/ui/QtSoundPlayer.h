#pragma once

#include "common/SoundPlayer.h"

// Plays a wave file through QSoundEffect and waits for its end, bounded by the clip's length
// plus a margin: QSoundEffect can report "playing" for ever on a machine without audio output.
class QtSoundPlayer : public SoundPlayer
{
public:
    void playToEnd(const QString &path) override;
};
