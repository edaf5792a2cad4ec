// quorvanta-cli against the virtual ECU: read-map and a safe burn (backup, burn, verify) at
// 115200 baud against the line's minimum for their bytes; monitor at the 500000-baud screen
// rate and ten times it, its CPU share of one core and the screens it printed against those
// the virtual ECU sent. The virtual ECU runs in a process of its own.
//
//   quorvanta_bench_cli [SECONDS]     (default 10 seconds a monitor case)
#include "common/TextCodec.h"
#include "CpuTime.h"
#include "support/SimProcess.h"
#include "transfer/SafeBurn.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Run
{
    int exit;
    double seconds;
    double cpu;
    QByteArray out;
};

Run cli(const QStringList &arguments, const QString &dataHome)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(env);
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(QUORVANTA_CLI_PATH), arguments);
    process.closeWriteChannel();
    QByteArray out;
    while (!process.waitForFinished(50))
        out += process.readAllStandardOutput(); // keep the pipe drained
    out += process.readAllStandardOutput();
    return {process.exitCode(), double(clock.nsecsElapsed()) / 1e9,
            cpuSeconds(RUSAGE_CHILDREN) - cpu0, out};
}

// The ECU's own clock of a transfer: from the first identity request (254) to the 252 that
// ends transfer mode, as its record file has them ("seconds value" a line).
double transferSeconds(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    double first = -1, last = -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const int value = parts[1].toInt();
        if (value == 254 && first < 0)
            first = parts[0].toDouble();
        if (value == 252)
            last = parts[0].toDouble();
    }
    return first >= 0 && last > first ? last - first : -1;
}

void transfers(const QString &work)
{
    constexpr int baud = 115200;
    const QStringList cases[] = {{"read-map", "-o", work + "/map.QVM"},
                                 {"burn", work + "/map.QVM", "--yes"}};
    // The identity and its 51 bytes, eight requests of 258-byte answers; the burn adds the
    // erase, eight blocks of 256 echoed bytes with their commands, and the verify's reads.
    const int readBytes = 1 + 51 + 8 * (1 + 258);
    const int burnBytes = readBytes + 2 * 2 + 8 * (2 + 256 * 2 + 2 * 2) + 8 * (1 + 258);
    for (int i = 0; i < 2; ++i) {
        const QString record = work + QStringLiteral("/record%1.txt").arg(i);
        SimProcess sim;
        if (!sim.start({"--baud", QString::number(baud), "--memory", work + "/ecu.bin", "--record",
                        record})) {
            std::printf("transfers: the virtual ECU did not start\n");
            return;
        }
        sim.command(QStringLiteral("rpm 0"));
        if (i == 1) { // a map that differs in one value
            QString text;
            TextCodec::readFile(work + "/map.QVM", text);
            text.replace(text.indexOf(QStringLiteral("START~2")) + 9, 3, QStringLiteral("001"));
            TextCodec::writeFile(work + "/map.QVM", text);
        }
        const Run run = cli(QStringList{cases[i].first(), "--device", sim.device(), "--baud",
                                        QString::number(baud)} +
                                cases[i].mid(1),
                            work);
        sim.stop();
        const double seconds = transferSeconds(record);
        const int bytes = i == 0 ? readBytes : burnBytes;
        const double minimum = bytes * 10.0 / baud;
        std::printf("%s at %d baud: the whole command %.2f s (exit %d); the transfer, by the "
                    "E.C.U.'s clock, %.3f s against the line's minimum of %.3f s for its %d "
                    "bytes: ratio %.2f\n",
                    i == 0 ? "read-map" : "burn (backup, burn, verify)", baud, run.seconds,
                    run.exit, seconds, minimum, bytes, seconds / minimum);
    }
}

void monitor(const QString &work, int baud, int seconds)
{
    SimProcess sim;
    if (!sim.start({"--baud", QString::number(baud)})) {
        std::printf("monitor: the virtual ECU did not start\n");
        return;
    }
    const long long sent0 = sim.screensSent();
    const Run run = cli({"monitor", "--device", sim.device(), "--baud", QString::number(baud),
                         "--seconds", QString::number(seconds)},
                        work);
    const long long sent = sim.screensSent() - sent0;
    const long long printed = run.out.count('\n') - 1; // the header line
    std::printf("monitor at %d baud for %d s: CPU %.1f %% of one core, %lld screens printed of "
                "%lld sent (%lld lost), exit %d\n",
                baud, seconds, 100.0 * run.cpu / run.seconds, printed, sent, sent - printed,
                run.exit);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    QTemporaryDir work;
    transfers(work.path());
    monitor(work.path(), 500000, seconds);
    monitor(work.path(), 5000000, seconds);
    return 0;
}
