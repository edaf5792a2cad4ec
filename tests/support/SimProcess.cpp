/*
 * Runs the virtual ECU as a child process, collecting its standard output and error as they arrive
 * and finding device announcement lines in the output. Commands go to its standard input one line
 * each. ask() takes a number only from output that came after its command. stop() asks the ECU to
 * quit before killing it.
 */
#include "SimProcess.h"

#include "common/Wait.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

SimProcess::~SimProcess()
{
    stop();
}

QString SimProcess::executable()
{
    return QStringLiteral(QUORVANTA_SIM_PATH);
}

QList<int> SimProcess::recordedBytes(const QString &path)
{
    QFile file(path);
    QList<int> bytes;
    // Each line's second space-separated field is the byte value. A missing file gives an empty
    // list, and a line without that field gives 0.
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                bytes << line.split(' ').value(1).toInt();
    return bytes;
}

bool SimProcess::start(const QStringList &arguments)
{
    m_process.setProgram(executable());
    m_process.setArguments(arguments);
    // A test that crashes must not leave the virtual ECU streaming for ever.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    return waitForNewDevice();
}

void SimProcess::readOutput()
{
    m_stdout += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    m_stderr += QString::fromLocal8Bit(m_process.readAllStandardError());
    static const QRegularExpression deviceLine(QStringLiteral("^device: (\\S+)$"),
                                               QRegularExpression::MultilineOption);
    // All the accumulated output is rescanned each time, so seen totals every device line so far
    // and m_device ends as the newest.
    int seen = 0;
    for (auto it = deviceLine.globalMatch(m_stdout); it.hasNext();) {
        m_device = it.next().captured(1);
        ++seen;
    }
    m_devicesSeen = std::max(m_devicesSeen, seen);
}

bool SimProcess::waitForNewDevice()
{
    const int before = m_devicesSeen;
    // This waits up to 100 times 100 ms, about ten seconds, and stops early once a new device line
    // raises the count.
    for (int i = 0; i < 100 && m_devicesSeen == before; ++i) {
        m_process.waitForReadyRead(100);
        readOutput();
    }
    return m_devicesSeen > before;
}

void SimProcess::command(const QString &line)
{
    m_process.write((line + u'\n').toLocal8Bit());
    m_process.waitForBytesWritten(1000);
}

long long SimProcess::screensSent()
{
    return ask(QStringLiteral("count"), QStringLiteral("sent: (\\d+) screens"));
}

long long SimProcess::secondAdapterBytes()
{
    return ask(QStringLiteral("second"), QStringLiteral("second: (\\d+) bytes received"));
}

long long SimProcess::ask(const QString &lines, const QString &answer)
{
    const QRegularExpression pattern(answer);
    readOutput();
    // Matching starts at the output's length before the command, so an earlier answer to the same
    // question is not taken.
    const qsizetype before = m_stdout.size();
    command(lines);
    for (int i = 0; i < 50; ++i) {
        m_process.waitForReadyRead(100);
        readOutput();
        const QRegularExpressionMatch match = pattern.match(m_stdout, before);
        if (match.hasMatch())
            return match.captured(1).toLongLong();
    }
    return -1;
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    command(QStringLiteral("quit"));
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}
