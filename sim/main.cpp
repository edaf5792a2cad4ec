// quorvanta-ecu-sim: the virtual ECU on a pseudo-terminal. See README.md beside this file.
#include "EcuModel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

double secondsNow()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

void usage()
{
    std::cerr << "usage: quorvanta-ecu-sim [--link PATH] [--baud N] [--ecu-type C] "
                 "[--config-byte N] [--memory FILE] [--record FILE] [--short-screens] "
                 "[--fault RULE]... [--need FILE]\n";
}

// The pseudo-terminal pair. The simulator keeps the slave side open itself, so the master
// never sees a hang-up while the terminal has the port closed.
struct Pty
{
    int master = -1;
    int slave = -1;
    std::string path;

    bool open(const std::string &link)
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return false;
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        path = name;
        if (!link.empty()) {
            ::unlink(link.c_str());
            if (::symlink(path.c_str(), link.c_str()) != 0)
                std::perror("symlink");
        }
        std::printf("device: %s\n", path.c_str());
        std::fflush(stdout);
        return true;
    }

    void close()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
    }
};

bool loadMemory(const std::string &file, sim::EcuModel &ecu)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < size_t(sim::EcuModel::mapBytes))
        return false;
    std::copy(bytes.begin(), bytes.begin() + sim::EcuModel::mapBytes, ecu.mapMemory().begin());
    if (bytes.size() >= size_t(sim::EcuModel::mapBytes + sim::EcuModel::flashBytes))
        std::copy(bytes.begin() + sim::EcuModel::mapBytes,
                  bytes.begin() + sim::EcuModel::mapBytes + sim::EcuModel::flashBytes,
                  ecu.flashMemory().begin());
    return true;
}

void saveMemory(const std::string &file, sim::EcuModel &ecu)
{
    const std::string temporary = file + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(ecu.mapMemory().data()),
                  std::streamsize(ecu.mapMemory().size()));
        out.write(reinterpret_cast<const char *>(ecu.flashMemory().data()),
                  std::streamsize(ecu.flashMemory().size()));
        if (!out)
            return;
    }
    std::rename(temporary.c_str(), file.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    sim::Options options;
    std::string link, memoryFile, recordFile, needFile;
    long baud = 19200;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--link") {
            link = value();
        } else if (arg == "--baud") {
            baud = std::atol(value().c_str());
        } else if (arg == "--ecu-type") {
            options.ecuType = value().at(0);
        } else if (arg == "--config-byte") {
            options.configByte = std::atoi(value().c_str()) & 255;
        } else if (arg == "--memory") {
            memoryFile = value();
        } else if (arg == "--record") {
            recordFile = value();
        } else if (arg == "--need") {
            needFile = value();
        } else if (arg == "--short-screens") {
            options.shortScreens = true;
        } else if (arg == "--fault") {
            const std::string rule = value();
            if (!sim::addFault(options.faults, rule)) {
                std::cerr << "unknown fault: " << rule << "\n";
                return 2;
            }
        } else {
            usage();
            return 2;
        }
    }

    sim::EcuModel ecu(options);
    std::string needError;
    if (!needFile.empty() && !ecu.engine().loadNeed(needFile, needError)) {
        std::cerr << needError << "\n";
        return 2;
    }
    if (!memoryFile.empty() && !loadMemory(memoryFile, ecu))
        saveMemory(memoryFile, ecu);
    FILE *record = recordFile.empty() ? nullptr : std::fopen(recordFile.c_str(), "a");
    if (record)
        std::setvbuf(record, nullptr, _IOLBF, 0);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    Pty pty;
    if (!pty.open(link)) {
        std::perror("openpty");
        return 1;
    }

    bool stdinOpen = true;
    std::string stdinLine;
    long received = 0;
    long long screensSent = 0; // screens whose end byte went out
    double budget = 0;
    double lastTime = secondsNow();
    double reopenAt = -1;
    const double bytesPerSecond = double(baud) / 10.0;
    const double burstLimit = std::max(16.0, bytesPerSecond * 0.004);

    while (!stopRequested) {
        pollfd fds[2] = {{pty.master, POLLIN, 0}, {stdinOpen ? 0 : -1, POLLIN, 0}};
        // A loop waits a millisecond at most; an answer in transfer mode goes out as soon as
        // the line rate allows (a round trip per burned byte must not cost a millisecond).
        timespec wait{0, baud == 0 ? 0 : 1000000};
        if (baud > 0 && ecu.answerPending() && budget < 1.0)
            wait.tv_nsec = long(std::max(0.0, (1.0 - budget) / bytesPerSecond) * 1e9);
        ::ppoll(fds, 2, &wait, nullptr);
        const double now = secondsNow();

        if (pty.master < 0) {
            if (reopenAt >= 0 && now >= reopenAt) {
                reopenAt = -1;
                if (!pty.open(link))
                    return 1;
            }
            if (baud == 0)
                ::usleep(1000);
        }

        // Bytes from the terminal.
        if (pty.master >= 0 && (fds[0].revents & POLLIN)) {
            unsigned char buffer[4096];
            const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
            // The bytes took their time on the line too: an answer follows them, a byte time
            // after each (a round trip costs both directions, as on a real cable).
            if (baud > 0 && n > 0)
                budget -= double(n);
            for (ssize_t i = 0; i < n; ++i) {
                if (record)
                    std::fprintf(record, "%.6f %d\n", now, buffer[i]);
                ecu.receive(buffer[i], now);
                ++received;
                const long hangup = ecu.options().faults.hangupAfter;
                if (hangup >= 0 && received >= hangup) {
                    // An unplugged cable: the line goes away; a new one appears a second later.
                    ecu.options().faults.hangupAfter = -1;
                    pty.close();
                    if (!link.empty())
                        ::unlink(link.c_str());
                    reopenAt = now + 1.0;
                    break;
                }
            }
        }
        if (!memoryFile.empty() && ecu.takeMemoryChange())
            saveMemory(memoryFile, ecu);

        // Script commands.
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[512];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n <= 0) {
                stdinOpen = false;
            } else {
                stdinLine.append(buffer, size_t(n));
                size_t eol;
                while ((eol = stdinLine.find('\n')) != std::string::npos) {
                    const std::string line = stdinLine.substr(0, eol);
                    stdinLine.erase(0, eol + 1);
                    if (line == "quit")
                        stopRequested = 1;
                    else if (line == "count")
                        std::cout << "sent: " << screensSent << " screens" << std::endl;
                    else if (!line.empty() && !ecu.command(line, now))
                        std::cerr << "unknown command: " << line << "\n";
                }
            }
        }

        // Bytes to the terminal, paced at the line rate.
        if (pty.master < 0)
            continue;
        size_t allowed = 4096;
        if (baud > 0) {
            // A loop lasts about a millisecond (the poll above); the budget may carry a few
            // milliseconds' worth of bytes, so fast rates are met and no long burst builds up.
            budget = std::min(budget + (now - lastTime) * bytesPerSecond, burstLimit);
            allowed = size_t(budget);
        }
        lastTime = now;
        if (allowed == 0)
            continue;
        // Several screens a loop when the rate asks for them.
        std::string out = ecu.nextOutput(now, allowed);
        for (std::string more; out.size() < allowed && !out.empty(); out += more) {
            more = ecu.nextOutput(now, allowed - out.size());
            if (more.empty())
                break;
        }
        if (out.empty()) {
            budget = std::min(budget, 1.0); // idle: no burst when sending starts again
            continue;
        }
        size_t done = 0;
        while (done < out.size() && !stopRequested) {
            const ssize_t n = ::write(pty.master, out.data() + done, out.size() - done);
            if (n > 0) {
                done += size_t(n);
            } else if (errno == EAGAIN) {
                // Unpaced, the ECU waits a moment for a terminal that reads more slowly than it
                // writes; a terminal that does not read at all (port closed) loses what it
                // does not take, as on a real line.
                pollfd writable{pty.master, POLLOUT, 0};
                if (baud != 0 || ::poll(&writable, 1, 100) <= 0)
                    break;
            } else {
                break;
            }
        }
        screensSent += std::count(out.begin(), out.begin() + long(done), '\x04');
        budget -= double(out.size());
    }

    pty.close();
    if (!link.empty())
        ::unlink(link.c_str());
    if (record)
        std::fclose(record);
    return 0;
}
