// The real terminal program under an X server, driven by keys, with the virtual ECU.
#include "common/Wait.h"
#include "recording/RecordingReader.h"
#include "support/SimProcess.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs xdotool with the given arguments and returns its trimmed output. A call that is still
// running after `timeoutMs` is killed, and only what it had printed by then is returned, which may
// be nothing.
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
        // A condition that is never true turns waitUntil into a pause of its full timeout, so the
        // condition is checked about once a second.
        waitUntil([] { return false; }, 1000);
    }
    // One last check after the deadline, so a condition that became true during the final pause
    // still counts.
    return condition();
}

// The terminal program on the virtual ECU's device, its settings and data in `dir`.
bool startTerminal(QProcess &terminal, const QTemporaryDir &dir, const QString &device)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The virtual ECU's device stands in for the first serial port.
    env.insert("QUORVANTA_COM1", device);
    // Config and data go into separate subfolders of `dir`, so a test can search `data` alone for
    // the files the program writes.
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    // The xcb platform puts the window on the X server, where xdotool can find it and send it
    // keys.
    env.insert("QT_QPA_PLATFORM", "xcb");
    terminal.setProcessEnvironment(env);
    // The program's own output appears in the test's output.
    terminal.setProcessChannelMode(QProcess::ForwardedChannels);
    terminal.start(QStringLiteral(QUORVANTA_TERMINAL_PATH));
    // Reports only whether the process started, not whether its window has appeared.
    return terminal.waitForStarted();
}

QString windowNamed(const QString &name)
{
    // The id of the first visible window whose name matches, or an empty string when there is
    // none: splitting empty output gives one empty element.
    return run({"search", "--onlyvisible", "--name", name}).split('\n').value(0);
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void startsConnectsWithF1AndExitsWithQ();
    void aRecordingSurvivesACrash();
    void aSessionRecordingSurvivesAKill();
};

void EndToEndTest::startsConnectsWithF1AndExitsWithQ()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QTemporaryDir dir;
    // The virtual ECU writes the bytes it receives to this file, and the test checks them
    // afterwards.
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
    // Ends the wait early if the program has exited. The check below then fails at once, because
    // no window was found.
    const bool shown = waitFor([&] {
        if (terminal.state() != QProcess::Running)
            return true; // it ended: no point waiting
        window = run({"search", "--onlyvisible", "--name", "Quorvanta Vyn"}).split('\n').value(0);
        return !window.isEmpty();
    });
    QVERIFY2(shown && !window.isEmpty(), "the main window did not appear");
    // `--sync` waits until the focus has moved, so the keys that follow reach this window.
    run({"windowfocus", "--sync", window});
    run({"key", "F1"});
    // The ECU receiving '*' is the sign that F1 connected.
    QVERIFY2(waitFor([&] { return SimProcess::recordedBytes(record).contains('*'); }),
             "F1 did not connect");
    run({"key", "l"}); // L: the load maps page
    QVERIFY(waitFor([&] { return SimProcess::recordedBytes(record).contains('t'); }));

    // Closing the window must end the program normally, with code 0, and send 'q'.
    run({"key", "ctrl+F4"});
    QVERIFY(terminal.waitForFinished(15000));
    QCOMPARE(terminal.exitStatus(), QProcess::NormalExit);
    QCOMPARE(terminal.exitCode(), 0);
    // The ECU may record the last byte only after the terminal has exited, so the test waits for
    // it at position 2.
    QVERIFY(waitFor([&] { return SimProcess::recordedBytes(record).value(2) == 'q'; }));
    // The exact sequence: the three keys sent nothing else to the ECU.
    QCOMPARE(SimProcess::recordedBytes(record), QList<int>({'*', 't', 'q'}));
}

void EndToEndTest::aRecordingSurvivesACrash()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QTemporaryDir dir;
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000"}));
    // Both runs share one temporary directory and one device, so the second start finds the
    // journal the first run left behind.
    const auto start = [&](QProcess &terminal) {
        return startTerminal(terminal, dir, sim.device());
    };

    // Record in the logger, then the program dies without a word.
    QProcess first;
    QVERIFY(start(first));
    QString window;
    QVERIFY(waitFor([&] { return !(window = windowNamed("Quorvanta Vyn")).isEmpty(); }));
    run({"windowfocus", "--sync", window});
    run({"key", "F1"});
    // A fixed pause after F1, before the next key.
    QTest::qWait(1500);
    run({"key", "alt+l"}); // "Data &LOGGER"
    QString logger;
    QVERIFY2(waitFor([&] { return !(logger = windowNamed("Quorvanta LOGGER")).isEmpty(); }),
             "the logger did not open");
    run({"windowfocus", "--sync", logger});
    run({"key", "shift"}); // start
    QString journal;
    // Searches the data folder and its subfolders for the journal. The test waits until it holds
    // at least five '#' characters, which the failure message takes as records written.
    QVERIFY2(waitFor([&] {
                 QDirIterator it(dir.filePath("data"), {"recording.journal.QVL"}, QDir::Files,
                                 QDirIterator::Subdirectories);
                 journal = it.hasNext() ? it.next() : QString();
                 QFile file(journal);
                 return file.open(QIODevice::ReadOnly) && file.readAll().count('#') >= 5;
             }),
             "no journal with records");
    // Killing the program gives it no chance to close the journal. The file must still be there
    // afterwards.
    first.kill();
    QVERIFY(first.waitForFinished(5000));
    QVERIFY(QFile::exists(journal));

    // The next start offers the log back and opens it in the logger.
    QProcess second;
    QVERIFY(start(second));
    QString question;
    // Waits for a visible window with the main window's name in the restarted program.
    QVERIFY2(waitFor([&] {
                 question = run({"search", "--onlyvisible", "--name", "Quorvanta Vyn"});
                 return question.split('\n').size() >= 1 && !question.isEmpty() &&
                        !windowNamed("Quorvanta Vyn").isEmpty();
             }),
             "no window after the restart");
    QTest::qWait(1500);
    // Return answers the offer to restore the log.
    run({"key", "Return"}); // Yes
    QVERIFY2(waitFor([&] { return !windowNamed("Quorvanta LOGGER").isEmpty(); }),
             "the restored log was not shown in the logger");
    // Only the restored logger is under test, so this exit is not checked.
    second.kill();
    second.waitForFinished(5000);
}

void EndToEndTest::aSessionRecordingSurvivesAKill()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run)");
    QTemporaryDir dir;
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "500000"}));
    QProcess terminal;
    QVERIFY(startTerminal(terminal, dir, sim.device()));
    QString window;
    QVERIFY(waitFor([&] { return !(window = windowNamed("Quorvanta Vyn")).isEmpty(); }));
    run({"windowfocus", "--sync", window});
    run({"key", "F1"});
    QTest::qWait(1500);
    run({"key", "ctrl+r"}); // File > Record Session

    // Recording at the full screen rate; then the program dies without a word.
    QString path;
    // Waits until a CSV file under the data folder has more than 500 newline characters.
    QVERIFY2(waitFor([&] {
                 QDirIterator it(dir.filePath("data"), {"*.csv"}, QDir::Files,
                                 QDirIterator::Subdirectories);
                 path = it.hasNext() ? it.next() : QString();
                 QFile file(path);
                 return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') > 500;
             }),
             "no recording with rows");
    // The kill lands while rows are still being written.
    terminal.kill();
    QVERIFY(terminal.waitForFinished(5000));

    // Every complete row opens; at most the row being written is left out.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const RecordingData data = RecordingReader::read(path);
    QVERIFY2(data.error.isEmpty(), qPrintable(data.error));
    // Every newline but one ends a row that was read. For example, a file with 600 newline
    // characters must give 599 rows.
    QCOMPARE(data.size(), bytes.count('\n') - 1);
    QVERIFY(data.skippedLines <= 1);
}

// No GUI application is created here; the GUI runs in the child processes.
QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
