/*
 * Checks three helpers of the platform layer. waitUntil calls a condition round after round up to
 * a limit and reports whether it held and after how many rounds. waveDurationMs reads a wave
 * file's header for its length. QtSoundPlayer's playToEnd has to return whether or not its file
 * exists. writeWave builds the wave files byte by byte, so their layout is known exactly.
 */
#include "common/SoundPlayer.h"
#include "common/ui/QtSoundPlayer.h"
#include "common/Wait.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QTimer>
#include <QtTest>

namespace {

// A mono 8-bit PCM wave file of the given length.
void writeWave(const QString &path, int sampleRate, int samples)
{
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(1, fmt.data());              // PCM
    qToLittleEndian<quint16>(1, fmt.data() + 2);          // mono
    qToLittleEndian<quint32>(sampleRate, fmt.data() + 4); // sample rate
    // With one channel of 8 bits, each sample is one byte, so the byte rate equals the sample
    // rate.
    qToLittleEndian<quint32>(sampleRate, fmt.data() + 8); // byte rate
    qToLittleEndian<quint16>(1, fmt.data() + 12);         // block align
    qToLittleEndian<quint16>(8, fmt.data() + 14);         // bits
    QByteArray out = "RIFF";
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(4 + 8 + 16 + 8 + samples, size.data());
    // A LIST chunk comes before fmt, so a reader has to walk the chunks rather than expect fmt
    // right after WAVE.
    out += size + "WAVE" + "LIST";
    QByteArray listSize(4, '\0');
    qToLittleEndian<quint32>(3, listSize.data());
    out += listSize + QByteArray("abc") + '\0'; // an odd chunk with its pad byte
    QByteArray fmtSize(4, '\0');
    qToLittleEndian<quint32>(16, fmtSize.data());
    out += "fmt " + fmtSize + fmt + "data";
    QByteArray dataSize(4, '\0');
    qToLittleEndian<quint32>(samples, dataSize.data());
    // 128 is the mid level of unsigned 8-bit PCM, that is, silence.
    out += dataSize + QByteArray(samples, char(128));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(out);
}

} // namespace

class PlatformTest : public QObject
{
    Q_OBJECT
private slots:
    void waitStopsWhenConditionHolds();
    void waitTimesOutOnTheLastRound_data();
    void waitTimesOutOnTheLastRound();
    void waitRunsPendingEvents();
    void waveDuration();
    void soundPlayerNeverHangs();
};

void PlatformTest::waitStopsWhenConditionHolds()
{
    int calls = 0;
    // The condition holds on its fifth call, long before the limit of 80000 rounds.
    const WaitResult r = waitUntil([&] { return ++calls == 5; }, 80000);
    QVERIFY(r.met);
    QCOMPARE(r.rounds, 5);
    QCOMPARE(calls, 5);
}

void PlatformTest::waitTimesOutOnTheLastRound_data()
{
    QTest::addColumn<int>("trueFromRound");
    QTest::addColumn<bool>("met");
    QTest::addColumn<int>("rounds");
    // Round 80000 is the last one allowed and still counts. A condition first true on round 80001
    // is never seen, and 0 keeps the condition false throughout.
    QTest::newRow("on the last round") << 80000 << true << 80000;
    QTest::newRow("one round too late") << 80001 << false << 80000;
    QTest::newRow("never") << 0 << false << 80000;
}

void PlatformTest::waitTimesOutOnTheLastRound()
{
    QFETCH(int, trueFromRound);
    QFETCH(bool, met);
    QFETCH(int, rounds);
    int round = 0;
    const WaitResult r =
        waitUntil([&] { return ++round == trueFromRound && trueFromRound > 0; }, 80000);
    QCOMPARE(r.met, met);
    QCOMPARE(r.rounds, rounds);
}

void PlatformTest::waitRunsPendingEvents()
{
    bool fired = false;
    QTimer::singleShot(20, this, [&] { fired = true; });
    // The timer fires only while events are processed, so the wait has to run them between rounds;
    // even with a limit of 0 it keeps going until the flag is set.
    const WaitResult r = waitUntil([&] { return fired; }, 0);
    QVERIFY(r.met);
    QVERIFY(r.rounds > 1);
}

void PlatformTest::waveDuration()
{
    QTemporaryDir dir;
    const QString wave = dir.filePath("half.wav");
    // 4000 samples at 8000 per second last 500 ms.
    writeWave(wave, 8000, 4000);
    QCOMPARE(waveDurationMs(wave), qint64(500));
    QCOMPARE(waveDurationMs(dir.filePath("missing.wav")), qint64(-1));
    QFile junk(dir.filePath("junk.wav"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("RIFF\x10\0\0\0WAVEdata");
    junk.close();
    // A file that is not a complete wave gives -1, as a missing one does.
    QCOMPARE(waveDurationMs(junk.fileName()), qint64(-1));
}

void PlatformTest::soundPlayerNeverHangs()
{
    // With or without an audio output, both calls return: a missing file at once, a real
    // clip after its length at most plus a margin.
    QTemporaryDir dir;
    const QString wave = dir.filePath("short.wav");
    writeWave(wave, 8000, 800);
    QtSoundPlayer player;
    player.playToEnd(dir.filePath("missing.wav"));
    player.playToEnd(wave);
}

QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
