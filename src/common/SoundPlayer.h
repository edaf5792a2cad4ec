#pragma once

#include <QString>
#include <QStringList>

// Plays a wave file and returns when it has ended. Never hangs: without an audio output, or
// without the file, it returns at once.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void playToEnd(const QString &path) = 0;
};

// Records what would have been played.
class RecordingSoundPlayer : public SoundPlayer
{
public:
    void playToEnd(const QString &path) override { played << path; }
    QStringList played;
};

// The length of a PCM wave file in milliseconds from its header, or -1 when it is not one.
qint64 waveDurationMs(const QString &path);
