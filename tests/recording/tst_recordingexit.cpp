// The end of the program with a recording's last rows still on their way to a disk that stalls
// (a USB stick, a network share): it waits as long as the disk takes, showing the file and
// what is left, and stops waiting only when the operator, warned that the file's end will be
// missing, says so.
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "recording/LastRowsView.h"
#include "recording/RecordingReader.h"
#include "RecordingFixtures.h"
#include "RecordingTests.h"

#include <QElapsedTimer>
#include <QtTest>

#include <functional>

namespace {

// What the end of the program shows, kept: each showing, the stops the test asks for, the
// closing.
class KeptLastRows : public LastRowsView
{
public:
    void showWaiting(const QString &path, qint64 bytesLeft) override
    {
        shown << QStringLiteral("%1 %2").arg(path).arg(bytesLeft);
        lastLeft = bytesLeft;
        if (onShown)
            onShown();
    }
    bool takeStopRequest() override { return stops > 0 && stops-- > 0; }
    void closeWaiting() override { ++closed; }

    QStringList shown;
    qint64 lastLeft = -1;
    int stops = 0;
    int closed = 0;
    std::function<void()> onShown;
};

} // namespace

class RecordingExitTest : public QObject
{
    Q_OBJECT
private slots:
    void waitsAsLongAsTheDiskTakes();
    void stopsWaitingOnlyWhenWarnedAndSure();
};

void RecordingExitTest::waitsAsLongAsTheDiskTakes()
{
    // The disk takes longer than the ten seconds the end once waited: every row still reaches
    // the file, and nothing is asked.
    StalledRecording r;
    QVERIFY(r.stop());
    KeptLastRows view;
    QElapsedTimer waited;
    waited.start();
    view.onShown = [&] {
        if (waited.elapsed() > 10500)
            r.disk->released.release(100000);
    };
    QVERIFY(r.recorder.waitForLastRows(&view));
    QVERIFY(waited.elapsed() > 10500);
    QVERIFY(!r.recorder.finishing());
    QVERIFY(r.disk->closed);
    QVERIFY(!view.shown.isEmpty());
    QVERIFY2(view.shown.first().startsWith(r.recorder.path()), qPrintable(view.shown.first()));
    QVERIFY(view.lastLeft > 0); // what is left, in bytes
    QCOMPARE(view.closed, 1);
    QVERIFY(r.op.asked().isEmpty());
    QCOMPARE(RecordingReader::readBytes(r.disk->kept, "kept.csv").size(), 500);
}

void RecordingExitTest::stopsWaitingOnlyWhenWarnedAndSure()
{
    // The operator asks to stop waiting twice: the first warning is answered "Keep Waiting"
    // (the default), the second "Stop Waiting".
    StalledRecording r;
    QVERIFY(r.stop());
    KeptLastRows view;
    view.onShown = [&view] { view.stops = 1; };
    r.op.questionAnswers << false << true;
    QVERIFY(!r.recorder.waitForLastRows(&view));
    QVERIFY(r.recorder.finishing()); // the file's end is not written
    QCOMPARE(r.op.asked().size(), 2);
    QCOMPARE(r.op.confirmDefaults, (QList<bool>{false, false}));
    const QString warning = r.op.asked().last();
    QVERIFY2(warning.contains(QDir::toNativeSeparators(r.recorder.path())) &&
                 warning.contains("the end of the file will be missing") &&
                 warning.contains("[Stop Waiting/Keep Waiting]"),
             qPrintable(warning));
    QCOMPARE(view.closed, 1);

    // Without a view nothing can stop the wait: it lasts until the disk takes the rows.
    StalledRecording quiet;
    QVERIFY(quiet.stop());
    QTimer::singleShot(300, [&quiet] { quiet.disk->released.release(100000); });
    QVERIFY(quiet.recorder.waitForLastRows(nullptr));
    QVERIFY(quiet.disk->closed);
}

std::unique_ptr<QObject> recordingExitTest()
{
    return std::make_unique<RecordingExitTest>();
}

#include "tst_recordingexit.moc"
