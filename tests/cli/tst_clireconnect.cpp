// quorvanta-cli monitor --reconnect as a logging script runs it, against the virtual ECU behind a
// link that its replugs keep: the output goes on across two replugs (one line on the error
// stream per loss and per return, the time away a gap in the time column), the wait ends at its
// time limit or at Ctrl+C with exit 3, and without --reconnect a lost line ends it as before,
// whatever the terminal's reconnect choice for its Com number.
#include "common/Wait.h"
#include "support/SimProcess.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The monitor as a child process, its output gathered as it comes.
struct Monitor
{
    QProcess process;
    QString out, err;

    void start(const QStringList &arguments, const QString &configHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUORVANTA_CLI_PATH), QStringList{"monitor"} + arguments);
        process.closeWriteChannel();
    }
    // Waits until `condition` holds of the output gathered (or the process ended).
    bool waitFor(const std::function<bool()> &condition)
    {
        return waitUntil(
                   [&] {
                       out += QString::fromLocal8Bit(process.readAllStandardOutput());
                       err += QString::fromLocal8Bit(process.readAllStandardError());
                       return condition() || process.state() == QProcess::NotRunning;
                   },
                   0)
                   .met &&
               condition();
    }
    qsizetype rows() const { return out.count(u'\n'); }
    qsizetype said(const QString &text) const { return err.count(text); }
};

const QString waiting = QStringLiteral("was lost; waiting up to");
const QString back = QStringLiteral("The E.C.U. is back on");

} // namespace

class CliReconnectTest : public QObject
{
    Q_OBJECT
private slots:
    void monitorAcrossReplugs_data();
    void monitorAcrossReplugs();
};

void CliReconnectTest::monitorAcrossReplugs_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("unplugs"); // seconds away, one replug each
    QTest::addColumn<bool>("interrupt");     // Ctrl+C at the end
    QTest::addColumn<int>("exit");
    QTest::addColumn<int>("returns");
    QTest::addColumn<QString>("lastWords");
    QTest::addColumn<bool>("terminalChoice"); // the terminal reconnects on Com 1
    QTest::newRow("two replugs") << QStringList{"--reconnect"} << QList<int>{1, 1} << true << 0 << 2
                                 << QString() << false;
    QTest::newRow("time limit") << QStringList{"--reconnect", "--reconnect-timeout", "1"}
                                << QList<int>{600} << false << 3 << 0
                                << "was lost and not resumed: it did not come back within 1 s."
                                << true;
    QTest::newRow("Ctrl+C while away") << QStringList{"--reconnect"} << QList<int>{600} << true << 3
                                       << 0 << "Stopped waiting for" << false;
    QTest::newRow("without --reconnect")
        << QStringList{} << QList<int>{1} << false << 3 << 0 << "was lost." << false;
    QTest::newRow("without --reconnect, the terminal's choice on")
        << QStringList{} << QList<int>{1} << false << 3 << 0 << "was lost." << true;
}

void CliReconnectTest::monitorAcrossReplugs()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, unplugs);
    QFETCH(bool, interrupt);
    QFETCH(int, exit);
    QFETCH(int, returns);
    QFETCH(QString, lastWords);
    QFETCH(bool, terminalChoice);
    QTemporaryDir dir;
    // The terminal's settings, which the command line shares.
    QSettings settings(dir.filePath(QStringLiteral("config/Quorvanta/Terminal.conf")),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("Reconnect/Com1"),
                      terminalChoice ? QStringLiteral("True") : QStringLiteral("False"));
    settings.setValue(QStringLiteral("Reconnect/Com1Seconds"), QStringLiteral("600"));
    settings.sync();
    const QString link = dir.filePath(QStringLiteral("ttyUSB0"));
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "19200", "--link", link}));
    Monitor monitor;
    monitor.start(QStringList{"--device", link, "--baud", "19200"} + options,
                  dir.filePath(QStringLiteral("config")));
    QVERIFY(monitor.waitFor([&] { return monitor.rows() >= 5; }));
    const bool reconnects = options.contains("--reconnect");
    for (int i = 0; i < unplugs.size(); ++i) {
        sim.command(QStringLiteral("unplug %1").arg(unplugs[i]));
        if (!reconnects)
            break;
        QVERIFY(monitor.waitFor([&] { return monitor.said(waiting) == i + 1; }));
        if (unplugs[i] > 60)
            break;
        QVERIFY(monitor.waitFor([&] { return monitor.said(back) == i + 1; }));
        const qsizetype rows = monitor.rows();
        QVERIFY(monitor.waitFor([&] { return monitor.rows() >= rows + 5; }));
    }
    if (interrupt)
        ::kill(pid_t(monitor.process.processId()), SIGINT);
    QVERIFY(monitor.process.waitForFinished(60000));
    monitor.out += QString::fromLocal8Bit(monitor.process.readAllStandardOutput());
    monitor.err += QString::fromLocal8Bit(monitor.process.readAllStandardError());
    QCOMPARE(monitor.process.exitCode(), exit);
    QCOMPARE(monitor.said(waiting), reconnects ? unplugs.size() : 0);
    QCOMPARE(monitor.said(back), returns);
    QVERIFY2(monitor.err.contains(lastWords), qPrintable(monitor.err));
    if (lastWords.isEmpty())
        QCOMPARE(monitor.err.count(u'\n'), 2 * returns); // a line per loss and per return

    // One header; the time column goes on across the returns, a gap of the time away each.
    const QStringList lines = monitor.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.first().startsWith("time_ms,"));
    QCOMPARE(lines.filter(QRegularExpression("^time_ms,")).size(), 1);
    int gaps = 0;
    double last = 0;
    for (const QString &line : lines.mid(1)) {
        const double ms = line.section(u',', 0, 0).toDouble();
        QVERIFY(ms >= last);
        gaps += ms - last >= 1000 ? 1 : 0;
        last = ms;
    }
    QVERIFY(gaps >= returns);
}

QTEST_GUILESS_MAIN(CliReconnectTest)
#include "tst_clireconnect.moc"
