// Writing recordings: failures that stop and say, a slow disk that still gets every row, names
// never written over, a recording deleted while it runs, a status word with a line break.
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingReader.h"
#include "recording/RecordingWriter.h"
#include "recording/SessionRecorder.h"
#include "RecordingFixtures.h"
#include "RecordingTests.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

class RecordingWriterTest : public QObject
{
    Q_OBJECT
private slots:
    void writerFailuresStopAndSay();
    void stopWritesEverythingOnASlowDisk();
    void aFailedLastWriteIsSaid();
    void recordingsOfTheSameSecond();
    void aTakenNameIsNeverWrittenOver_data();
    void aTakenNameIsNeverWrittenOver();
    void aDeletedRecordingStops();
    void statusWithALineBreakStaysOneRow();
};

void RecordingWriterTest::writerFailuresStopAndSay()
{
    QTemporaryDir dir;
    ScriptedOperator op;
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)));

    // A folder that cannot be made.
    SessionRecorder blocked(op, clock);
    QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
    blocked.setFolder(dir.filePath("file/recordings"));
    QVERIFY(!blocked.start());
    QCOMPARE(op.messages().size(), 1);
    QVERIFY2(op.messages().last().text.contains("2026-12-13_14-05-22.csv"),
             qPrintable(op.messages().last().text));

    // A full disk: the writing ends by itself and says why.
    RecordingWriter full;
    auto noRoom = std::make_shared<TestDisk>();
    noRoom->full = true;
    QSignalSpy failed(&full, &RecordingWriter::finished);
    full.start(std::make_unique<TestSink>(noRoom), "full.csv", header);
    QVERIFY(failed.wait(3000));
    QCOMPARE(failed.first().at(0).toBool(), false);
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("No space left on device"));
    QVERIFY(!full.isOpen() && !full.finishing());
    full.append(row(0, 900)); // ignored once stopped

    // A good file: the header at once, rows within a quarter second, all of them at the end.
    RecordingWriter writer;
    QString path, error;
    std::unique_ptr<FileSink> sink = FileSink::create(dir.filePath("good"), ".csv", &path, &error);
    QVERIFY2(sink, qPrintable(error));
    writer.start(std::move(sink), path, header);
    writer.append(row(0, 900));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() == header.size() + row(0, 900).size(),
                             RecordingWriter::flushMs * 4);
    for (int i = 1; i < 1000; ++i)
        writer.append(row(i, 900 + i));
    QSignalSpy finished(&writer, &RecordingWriter::finished);
    writer.finish();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(RecordingReader::read(path).size(), 1000);
}

void RecordingWriterTest::stopWritesEverythingOnASlowDisk()
{
    // Stop while a write is still on its way to a slow disk (a USB stick): the stop returns at
    // once, the status says the last rows are being written, a new recording waits for them,
    // and the rows handed over behind the write and those not yet handed over all reach the
    // file before it closes.
    ScriptedOperator op;
    ManualClock clock;
    SessionRecorder recorder(op, clock);
    QTemporaryDir dir;
    recorder.setFolder(dir.path());
    auto disk = std::make_shared<TestDisk>();
    disk->slow = true;
    writeTo(recorder, disk);
    QVERIFY(recorder.start());
    QVERIFY(disk->writing.tryAcquire(1, 5000)); // the header's write is in flight
    for (int i = 0; i < 300; ++i)
        recorder.record(screen(1000 + i));
    QTest::qWait(RecordingWriter::flushMs * 3 / 2); // one batch handed over, behind it
    for (int i = 300; i < 500; ++i)
        recorder.record(screen(1000 + i));
    // Should the stop wait for the disk, this lets it go on after a while, and says so.
    QSemaphore stopped;
    std::atomic_bool stopWaited = false;
    std::thread guard([&] {
        if (!stopped.tryAcquire(1, 5000)) {
            stopWaited = true;
            disk->released.release(1000);
        }
    });
    QSignalSpy finished(&recorder, &SessionRecorder::finished);
    recorder.stop();
    stopped.release();
    guard.join();
    QVERIFY(!stopWaited);
    QVERIFY(!recorder.recording());
    QVERIFY(recorder.finishing());
    QCOMPARE(recorder.statusText(), QStringLiteral("Writing the recording's last rows..."));
    QVERIFY(!recorder.start());
    QCOMPARE(op.messages().size(), 1);
    QVERIFY2(op.messages().first().text.contains("still being written"),
             qPrintable(op.messages().first().text));

    disk->released.release(1000);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!recorder.finishing());
    QCOMPARE(recorder.statusText(), QString());
    QVERIFY(disk->closed);
    QCOMPARE(op.messages().size(), 1);
    const RecordingData data = RecordingReader::readBytes(disk->kept, "slow.csv");
    QCOMPARE(data.size(), 500);
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(value(data, "rpm", 499), 1499.f);
}

void RecordingWriterTest::aFailedLastWriteIsSaid()
{
    // The disk fills up between the last quarter second and the stop: the stop says so,
    // naming the file and the system's reason, once.
    ScriptedOperator op;
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)));
    SessionRecorder recorder(op, clock);
    QTemporaryDir dir;
    recorder.setFolder(dir.path());
    auto disk = std::make_shared<TestDisk>();
    writeTo(recorder, disk);
    QSignalSpy changed(&recorder, &SessionRecorder::recordingChanged);
    QVERIFY(recorder.start());
    QTRY_VERIFY([&] {
        const std::lock_guard lock(disk->lock);
        return disk->writes == 1;
    }());
    {
        const std::lock_guard lock(disk->lock);
        disk->full = true;
    }
    for (int i = 0; i < 10; ++i)
        recorder.record(screen(900 + i));
    QSignalSpy finished(&recorder, &SessionRecorder::finished);
    recorder.stop();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().first().toBool(), false);
    QTest::qWait(50); // nothing more comes
    QCOMPARE(op.messages().size(), 1);
    const QString said = op.messages().first().text;
    QVERIFY2(said.contains("2026-12-13_14-05-22.csv") && said.contains("No space left on device"),
             qPrintable(said));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().first().toBool(), false);

    // The same on a writer alone: the close says it could not write.
    RecordingWriter writer;
    auto full = std::make_shared<TestDisk>();
    full->slow = true;
    writer.start(std::make_unique<TestSink>(full), "full.csv", header);
    QVERIFY(full->writing.tryAcquire(1, 5000));
    {
        const std::lock_guard lock(full->lock);
        full->full = true;
    }
    QSignalSpy closed(&writer, &RecordingWriter::finished);
    writer.finish();
    full->released.release();
    QVERIFY(closed.wait(3000));
    QCOMPARE(closed.first().at(0).toBool(), false);
    QCOMPARE(closed.first().at(1).toString(), QStringLiteral("No space left on device"));
}

void RecordingWriterTest::recordingsOfTheSameSecond()
{
    // Two terminals started in the same second, and a file of that name already there: each
    // recording gets a file of its own, and nothing is written over.
    QTemporaryDir dir;
    ScriptedOperator op;
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 22)));
    const QString taken = dir.filePath("2026-12-13_14-05-22_2.csv");
    QFile file(taken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    SessionRecorder first(op, clock), second(op, clock);
    first.setFolder(dir.path());
    second.setFolder(dir.path());
    QVERIFY(first.start());
    QVERIFY(second.start());
    QCOMPARE(QFileInfo(first.path()).fileName(), QStringLiteral("2026-12-13_14-05-22.csv"));
    QCOMPARE(QFileInfo(second.path()).fileName(), QStringLiteral("2026-12-13_14-05-22_3.csv"));
    first.record(screen(1111));
    second.record(screen(2222));
    second.record(screen(2223));
    for (SessionRecorder *recorder : {&first, &second}) {
        QSignalSpy finished(recorder, &SessionRecorder::finished);
        recorder->stop();
        QVERIFY(finished.wait(3000));
    }
    QCOMPARE(RecordingReader::read(first.path()).size(), 1);
    QCOMPARE(RecordingReader::read(second.path()).size(), 2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("kept"));
    QVERIFY(op.messages().isEmpty());
}

void RecordingWriterTest::aTakenNameIsNeverWrittenOver_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("another terminal's file") << false;
    QTest::newRow("a link to nowhere") << true;
}

void RecordingWriterTest::aTakenNameIsNeverWrittenOver()
{
    // What stands at the name (made between a check and the open, by another terminal) is
    // left as it is: the recording takes the next name.
    QFETCH(bool, link);
    QTemporaryDir dir;
    const QString base = dir.filePath("2026-12-13_14-05-22");
    const QString target = dir.filePath("elsewhere.csv");
    if (link) {
        QVERIFY(QFile::link(target, base + ".csv"));
    } else {
        QFile other(base + ".csv");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("kept");
    }
    QString path, error;
    std::unique_ptr<FileSink> sink = FileSink::create(base, ".csv", &path, &error);
    QVERIFY2(sink, qPrintable(error));
    QCOMPARE(path, base + "_2.csv");
    QVERIFY(sink->write("mine", &error));
    QVERIFY(sink->close(&error));
    QFile mine(path), other(base + ".csv");
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
    QVERIFY(!QFileInfo::exists(target));
    if (!link) {
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("kept"));
    }
}

void RecordingWriterTest::aDeletedRecordingStops()
{
    // The folder deleted under a running recording: writes to the deleted file would go on
    // succeeding, so the next one stops the recording and says which file.
    QTemporaryDir dir;
    ScriptedOperator op;
    ManualClock clock;
    SessionRecorder recorder(op, clock);
    recorder.setFolder(dir.filePath("recordings"));
    QVERIFY(recorder.start());
    const QString path = recorder.path();
    recorder.record(screen(900));
    QTRY_VERIFY(QFileInfo(path).size() > header.size());
    QVERIFY(QDir(dir.filePath("recordings")).removeRecursively());
    recorder.record(screen(910));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.recording(), RecordingWriter::flushMs * 8);
    QCOMPARE(op.messages().size(), 1);
    const QString said = op.messages().first().text;
    QVERIFY2(said.contains(QDir::toNativeSeparators(path)) && said.contains("deleted") &&
                 !said.contains("is kept"),
             qPrintable(said));

    // Deleted after the last write, and stopped with nothing more to write: the close sees it.
    QVERIFY(recorder.start());
    recorder.record(screen(920));
    QTRY_VERIFY(QFileInfo(recorder.path()).size() > header.size());
    QVERIFY(QDir(dir.filePath("recordings")).removeRecursively());
    QSignalSpy finished(&recorder, &SessionRecorder::finished);
    recorder.stop();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(op.messages().size(), 2);
    QVERIFY2(op.messages().last().text.contains("deleted"), qPrintable(op.messages().last().text));
}

void RecordingWriterTest::statusWithALineBreakStaysOneRow()
{
    QByteArray bytes = RecordingFormat::headerRow().toUtf8() + "\r\n";
    bytes += RecordingFormat::row(0, screen(900, QStringLiteral("W\r\nOT"))).toUtf8() + "\r\n";
    bytes += RecordingFormat::row(5, screen(910, QStringLiteral("A \"B\"\n"))).toUtf8() + "\r\n";
    const RecordingData data = RecordingReader::readBytes(bytes, "breaks.csv");
    QCOMPARE(data.skippedLines, 0);
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.words.value(data.status[0]), QStringLiteral("W  OT"));
    QCOMPARE(data.words.value(data.status[1]), QStringLiteral("A \"B\""));
    QCOMPARE(data.rpmSite[1], quint8(3));
}

std::unique_ptr<QObject> recordingWriterTest()
{
    return std::make_unique<RecordingWriterTest>();
}

#include "tst_recordingwriter.moc"
