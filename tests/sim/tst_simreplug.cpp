// The virtual ECU's replugs, over its real pseudo-terminals: "unplug S" takes the line away at
// once and brings a new one up behind the same link S seconds later, whose stream starts with a
// whole screen; a second adapter appears under its own link meanwhile, stays, and counts what
// it receives.
#include "common/Wait.h"
#include "support/SimProcess.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opens `path` and asks for the stream; the bytes that came within `rounds` wait rounds.
QByteArray streamOf(QSerialPort &port, const QString &path, int bytes)
{
    port.setPortName(path);
    if (!port.open(QIODevice::ReadWrite))
        return {};
    port.write("*");
    port.waitForBytesWritten(100);
    QByteArray got;
    waitUntil(
        [&] {
            got += port.readAll();
            return got.size() >= bytes;
        },
        400000);
    return got;
}

} // namespace

class SimReplugTest : public QObject
{
    Q_OBJECT
private slots:
    void unplugAndTheSecondAdapter();
};

void SimReplugTest::unplugAndTheSecondAdapter()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("ttyUSB0"));
    const QString second = dir.filePath(QStringLiteral("ttyUSB1"));
    SimProcess sim;
    QVERIFY(sim.start({"--baud", "19200", "--link", first, "--second-adapter", second}));
    QVERIFY(!QFileInfo::exists(second)); // it comes while the first is away
    QSerialPort port;
    QVERIFY(!streamOf(port, first, 200).isEmpty());

    // Gone at once: the terminal's side fails, the link goes.
    bool failed = false;
    QObject::connect(&port, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
        failed = failed || e == QSerialPort::ResourceError || e == QSerialPort::ReadError;
    });
    sim.command(QStringLiteral("unplug 1.5"));
    QVERIFY(waitUntil(
                [&] {
                    port.readAll();
                    return failed && !QFileInfo::exists(first);
                },
                400000)
                .met);
    port.close();
    QVERIFY(QFileInfo(second).isSymLink() || QFileInfo::exists(second));
    QCOMPARE(sim.secondAdapterBytes(), 0);

    // Back behind the same link on a new pseudo-terminal (its number may be the old one's);
    // the first byte is a screen's start.
    QVERIFY(sim.waitForNewDevice());
    QCOMPARE(QFileInfo(first).symLinkTarget(), sim.device());
    const QByteArray again = streamOf(port, first, 200);
    QVERIFY(again.size() >= 200);
    QCOMPARE(again.at(0), '\x01');
    port.close();

    // The second adapter is an ECU of its own: it answers, and counts what it got.
    QSerialPort other;
    QVERIFY(streamOf(other, second, 200).contains('\x04'));
    QCOMPARE(sim.secondAdapterBytes(), 1);
    QVERIFY(QFileInfo::exists(second));
}

QTEST_GUILESS_MAIN(SimReplugTest)
#include "tst_simreplug.moc"
