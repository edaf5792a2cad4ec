// The real terminal program under an X server, driven by keys, with the virtual ECU.
#include "common/Wait.h"
#include "support/SimProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString run(const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Waits up to `seconds` of wall time (the conditions here run other programs, so rounds say
// nothing about time).
bool waitFor(const std::function<bool()> &condition, int seconds = 20)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        if (condition())
            return true;
        waitUntil([] { return false; }, 1000);
    }
    return condition();
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void startsConnectsWithF1AndExitsWithQ();
};

void EndToEndTest::startsConnectsWithF1AndExitsWithQ()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QTemporaryDir dir;
    const QString record = dir.filePath("received.txt");
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000", "--record", record}));

    QProcess terminal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANTA_COM1", sim.device());
    env.insert("XDG_CONFIG_HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    terminal.setProcessEnvironment(env);
    terminal.setProcessChannelMode(QProcess::ForwardedChannels);
    terminal.start(QStringLiteral(QUORVANTA_TERMINAL_PATH));
    QVERIFY(terminal.waitForStarted());

    QString window;
    const bool shown = waitFor([&] {
        if (terminal.state() != QProcess::Running)
            return true; // it ended: no point waiting
        window = run({"search", "--onlyvisible", "--name", "Quorvanta Vyn"}).split('\n').value(0);
        return !window.isEmpty();
    });
    QVERIFY2(shown && !window.isEmpty(), "the main window did not appear");
    run({"windowfocus", "--sync", window});
    run({"key", "F1"});
    QVERIFY2(waitFor([&] { return SimProcess::recordedBytes(record).contains('*'); }),
             "F1 did not connect");
    run({"key", "l"}); // L: the load maps page
    QVERIFY(waitFor([&] { return SimProcess::recordedBytes(record).contains('t'); }));

    run({"key", "ctrl+F4"});
    QVERIFY(terminal.waitForFinished(15000));
    QCOMPARE(terminal.exitStatus(), QProcess::NormalExit);
    QCOMPARE(terminal.exitCode(), 0);
    QVERIFY(waitFor([&] { return SimProcess::recordedBytes(record).value(2) == 'q'; }));
    QCOMPARE(SimProcess::recordedBytes(record), QList<int>({'*', 't', 'q'}));
}

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
