#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The virtual ECU as a child process: started with its command line, it reports the device of
// its pseudo-terminal; script commands go to its standard input.
class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts the simulator and waits for its device line; false when it did not come.
    bool start(const QStringList &arguments = {});
    // The device of the pseudo-terminal (the newest one after a hang-up).
    QString device() const { return m_device; }
    // Waits for the simulator to announce a new device (after a hang-up fault).
    bool waitForNewDevice();
    void command(const QString &line);
    // The screens the virtual ECU has sent so far (its "count" command); -1 when it did not say.
    long long screensSent();
    // The bytes the second adapter (--second-adapter) has received; -1 when it did not say.
    long long secondAdapterBytes();
    void stop();
    QString errorOutput() const { return m_stderr; }

    static QString executable();
    // The byte values a --record file holds, in the order received.
    static QList<int> recordedBytes(const QString &path);

    // Sends `lines` (one write: the simulator takes them in one go) and waits for the number
    // the answer matching `answer` carries; -1 when none came.
    long long ask(const QString &lines, const QString &answer);

private:
    void readOutput();

    QProcess m_process;
    QString m_device;
    QString m_stdout;
    QString m_stderr;
    int m_devicesSeen = 0;
};
