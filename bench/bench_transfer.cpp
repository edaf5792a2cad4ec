// A full safe burn (the backup read, the burn, the verify) against the virtual ECU paced at
// 115200 baud, against the line's own minimum for the bytes exchanged (every data byte is a
// round trip: out, then its echo back);
// and the wall time of one 80000-poll time-out, on an in-memory line and on the real port.
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/Wait.h"
#include "link/LinkLamps.h"
#include "link/MemorySerialLine.h"
#include "link/QtSerialLine.h"
#include "support/SimProcess.h"
#include "transfer/EcuProtocol.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/ProgrammerModel.h"
#include "transfer/TransferLog.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

struct Connected
{
    QTemporaryDir dir;
    SimProcess sim;
    QtSerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    Terminal terminal{line, op, clock};
    std::unique_ptr<ProgrammerModel> maps;

    bool start(const QStringList &arguments)
    {
        if (!sim.start(arguments + QStringList{"--memory", dir.filePath("ecu.bin")}))
            return false;
        qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
        sim.command(QStringLiteral("rpm 0")); // maps are burned with the engine stopped
        terminal.start();
        terminal.session().connectLink();
        if (!waitUntil(
                 [this] {
                     return terminal.session().receiver().screenReady() &&
                            terminal.transfer().standing.known &&
                            terminal.transfer().standing.rpm == 0;
                 },
                 400000)
                 .met)
            return false;
        terminal.session().enterTransferMode();
        maps = std::make_unique<ProgrammerModel>(ProgrammerModel::Kind::Maps, terminal.session(),
                                                 terminal.transfer(), terminal.lamps(),
                                                 terminal.screenCapture(), clock, op);
        maps->load();
        return true;
    }
    QString status() { return maps->panel().text(QStringLiteral("Label_Message")); }
};

void burnAndVerify()
{
    constexpr int baud = 115200;
    Connected c;
    if (!c.start({"--baud", QString::number(baud)})) {
        std::printf("burn: the virtual ECU did not start\n");
        return;
    }
    c.maps->run(ProgrammerCommand::ReadMap);
    if (c.status() != u"<- Read E.C.U. MAP O.K. ->") {
        std::printf("burn: the map read failed: %s\n", qPrintable(c.status()));
        return;
    }
    c.op.questionAnswers << true; // the go-ahead after the difference report
    QElapsedTimer clock;
    clock.start();
    c.maps->run(ProgrammerCommand::Burn);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // The backup read: the identity request and its 51 bytes, eight requests answered by 258
    // bytes each. Erase 2 commands; per block its command, 256 data bytes, 193 and 194, each
    // echoed; the verify's eight requests answered by 258 bytes each.
    const int backup = 1 + 51 + 8 * (1 + 258);
    const int bytes = backup + 2 * 2 + 8 * (2 + 256 * 2 + 2 * 2) + 8 * (1 + 258);
    const double minimum = bytes * 10.0 / baud;
    std::printf("backup, burn and verify at %d baud: %.2f s (%s); the line's minimum for its %d "
                "bytes %.2f s; ratio %.2f\n",
                baud, seconds, qPrintable(c.status()), bytes, minimum, seconds / minimum);
}

void timeOuts()
{
    MemorySerialLine memory;
    memory.open();
    TransferState state;
    ControlPanel window(ProgrammerControls::names());
    LinkLamps lamps;
    TransferLog log(window, TransferLog::Dialect::Maps, lamps);
    EcuProtocol link(memory, state, &log);
    QElapsedTimer clock;
    clock.start();
    link.command(EcuCommand::armEeprom);
    std::printf("one 80000-poll time-out, in-memory line: %.2f s\n",
                double(clock.nsecsElapsed()) / 1e9);

    Connected c;
    if (!c.start({"--baud", "115200", "--fault", "silence"}))
        return;
    EcuProtocol real(c.line, c.terminal.transfer(), &log);
    clock.restart();
    real.command(EcuCommand::armEeprom);
    std::printf("one 80000-poll time-out, real port on the virtual ECU: %.2f s\n",
                double(clock.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    burnAndVerify();
    timeOuts();
    return 0;
}
