// quorvanta-cli burn --yes against the virtual ECU while its standard output is a full pipe:
// Ctrl+C, while the difference report waits to be written after the backup read, cancels the
// burn before the erase (nothing erased, exit 2), and everything the burn wrote reaches the
// pipe whole once it is read.
#include "common/TextCodec.h"
#include "support/SimProcess.h"
#include "transfer/SafeBurn.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class CliSignalsTest : public QObject
{
    Q_OBJECT
private slots:
    void aSignalBeforeTheEraseCancelsEvenWithYes();
};

void CliSignalsTest::aSignalBeforeTheEraseCancelsEvenWithYes()
{
    QTemporaryDir dir;
    SimProcess sim;
    const QString record = dir.filePath(QStringLiteral("received.txt"));
    QVERIFY(
        sim.start({"--baud", "19200", "--memory", dir.filePath("ecu.bin"), "--record", record}));
    sim.command(QStringLiteral("rpm 0"));
    QFile memory(dir.filePath(QStringLiteral("ecu.bin")));
    QTRY_VERIFY(memory.exists());
    QVERIFY(memory.open(QIODevice::ReadOnly));
    const QByteArray before = memory.read(2048);
    memory.close();
    QByteArray image = before;
    image[5] = char(uchar(image[5]) ^ 1);
    const QString file = dir.filePath(QStringLiteral("new.QVM"));
    QVERIFY(
        TextCodec::writeFile(file, SafeBurn::mapFileText(QDateTime::currentDateTime(), {}, image)));

    // Standard output: a pipe already full, read only once the signal has come.
    const QByteArray fifo = dir.filePath(QStringLiteral("out")).toLocal8Bit();
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int pipe = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(pipe >= 0);
    const QByteArray filler(4096, 'x');
    qsizetype filled = 0;
    while (::write(pipe, filler.constData(), size_t(filler.size())) > 0)
        filled += filler.size();

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    cli.setProcessEnvironment(env);
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.setStandardOutputFile(QString::fromLocal8Bit(fifo));
    cli.start(QStringLiteral(QUORVANTA_CLI_PATH),
              {"burn", "--device", sim.device(), "--baud", "19200", file, "--yes"});
    QVERIFY(cli.waitForStarted());
    // The backup has been read and the report waits for the pipe: the program sleeps in its
    // write.
    const QString wchan = QStringLiteral("/proc/%1/wchan").arg(cli.processId());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile f(wchan);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("pipe_write");
        }(),
        60000);
    QVERIFY(SimProcess::recordedBytes(record).contains(232));
    ::kill(pid_t(cli.processId()), SIGINT);
    QTest::qWait(300);
    QByteArray out;
    char buffer[4096];
    while (cli.state() != QProcess::NotRunning || out.size() < filled) {
        const ssize_t n = ::read(pipe, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, n);
        else
            cli.waitForFinished(20);
    }
    while (true) {
        const ssize_t n = ::read(pipe, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    ::close(pipe);
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 2);
    QVERIFY2(err.startsWith(QStringLiteral("Cancelled on ") + sim.device()), qPrintable(err));
    const QString said = QString::fromLocal8Bit(out.mid(filled));
    QVERIFY2(said.startsWith(QStringLiteral("This burn changes 1 of the 2048 values")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Backup of the E.C.U.'s map: ")), qPrintable(said));
    // Nothing erased, and the session ended.
    QTest::qWait(100);
    const QList<int> received = SimProcess::recordedBytes(record);
    QVERIFY(!received.mid(received.indexOf(232)).contains(193));
    QCOMPARE(received.last(3), (QList<int>{252, 'M', 'q'}));
    QVERIFY(memory.open(QIODevice::ReadOnly));
    QCOMPARE(memory.read(2048), before);
}

QTEST_GUILESS_MAIN(CliSignalsTest)
#include "tst_clisignals.moc"
