/*
 * Plays a wave file to its end with QSoundEffect. A wait loop polls the load state and the
 * playback, and it also stops at the clip length plus 1.5 s.
 */
#include "QtSoundPlayer.h"

#include "common/Wait.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

void QtSoundPlayer::playToEnd(const QString &path)
{
    const qint64 duration = waveDurationMs(path);
    // A negative duration, or no audio output at all, means nothing is played.
    if (duration < 0 || QMediaDevices::audioOutputs().isEmpty())
        return;
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    QElapsedTimer clock;
    clock.start();
    // For a 2000 ms clip, the wait gives up 3500 ms after loading starts, even if playback never
    // began.
    const qint64 deadline = duration + 1500;
    // Loading is asynchronous; play once it is ready, then wait for the end.
    bool started = false;
    waitUntil(
        [&] {
            if (clock.elapsed() > deadline || effect.status() == QSoundEffect::Error)
                return true;
            if (!started && effect.status() == QSoundEffect::Ready) {
                effect.play();
                started = true;
                return false;
            }
            // Finished once playback began and has stopped, but never within 50 ms of the clock's
            // start.
            return started && !effect.isPlaying() && clock.elapsed() > 50;
        },
        0);
}
