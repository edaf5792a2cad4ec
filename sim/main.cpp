// quorvanta-ecu-sim: the virtual ECU on a pseudo-terminal. See README.md beside this file.
#include "EcuModel.h"
#include "PtyAdapter.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// Set only by the signal handler or the quit command; the main loop checks it once per pass.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

// Seconds since the first call, on a monotonic clock, so pacing and delays don't jump when the
// wall clock is changed.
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
                 "[--fault RULE]... [--need FILE] [--second-adapter PATH]\n";
}

// Needs at least the map's bytes. Flash is loaded only when the file holds all of it as well;
// otherwise flash keeps its contents. Returns false for a short or unreadable file.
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

// Writes map then flash to a side file and renames it over the target, so the target is replaced
// whole. If a write fails, it returns before the rename and the target stays as it was.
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
    std::string link, memoryFile, recordFile, needFile, secondLink;
    long baud = 19200;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the option's argument and moves i past it. A missing argument prints usage and
        // exits with 2.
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
            // The mask keeps the value in 0..255: 300 becomes 44.
            options.configByte = std::atoi(value().c_str()) & 255;
        } else if (arg == "--memory") {
            memoryFile = value();
        } else if (arg == "--record") {
            recordFile = value();
        } else if (arg == "--need") {
            needFile = value();
        } else if (arg == "--second-adapter") {
            secondLink = value();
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
    // A memory file that can't be read, or is too short, is created from the model's own memory.
    if (!memoryFile.empty() && !loadMemory(memoryFile, ecu))
        saveMemory(memoryFile, ecu);
    FILE *record = recordFile.empty() ? nullptr : std::fopen(recordFile.c_str(), "a");
    if (record)
        std::setvbuf(record, nullptr, _IOLBF, 0);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // With SIGPIPE ignored, writing to a closed terminal returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    sim::PtyAdapter adapter(ecu, link, "device", baud);
    if (!adapter.plugIn()) {
        std::perror("openpty");
        return 1;
    }
    // Another adapter (another ECU, or any device at all) that is plugged in while the first
    // is away, under a link of its own; it stays.
    sim::Options secondOptions = ecu.options();
    // The second ECU copies the first one's options but none of its faults.
    secondOptions.faults = sim::Faults{};
    sim::EcuModel secondEcu(secondOptions);
    sim::PtyAdapter second(secondEcu, secondLink, "second-device", baud);
    // Unplugging the first adapter also plugs in the second when a second link was given and it
    // isn't plugged in yet.
    const auto unplug = [&](double now, double seconds) {
        adapter.unplug(now, seconds);
        if (!secondLink.empty() && !second.pluggedIn() && !second.plugIn())
            std::perror("openpty");
    };

    bool stdinOpen = true;
    std::string stdinLine;
    long received = 0;

    while (!stopRequested) {
        // ppoll skips a descriptor of -1, so once stdin closes it is no longer watched.
        pollfd fds[3] = {{adapter.descriptor(), POLLIN, 0},
                         {second.descriptor(), POLLIN, 0},
                         {stdinOpen ? 0 : -1, POLLIN, 0}};
        // The timeout comes from the adapter, so the loop wakes in time to pace its output.
        const timespec wait{0, adapter.waitNanoseconds()};
        ::ppoll(fds, 3, &wait, nullptr);
        const double now = secondsNow();
        // The program ends with 1 when a due replug fails.
        if (!adapter.replugWhenDue(now))
            return 1;
        // With baud 0 and the line unplugged, each pass sleeps 1 ms.
        if (!adapter.pluggedIn() && baud == 0)
            ::usleep(1000);

        // Bytes from the terminal.
        if (fds[0].revents & POLLIN)
            adapter.receive(now, [&](unsigned char byte) {
                if (record)
                    std::fprintf(record, "%.6f %d\n", now, byte);
                ++received;
                // The hang-up fault fires once, when the count of received bytes reaches its
                // threshold, and is then switched off with -1.
                const long hangup = ecu.options().faults.hangupAfter;
                if (hangup >= 0 && received >= hangup) {
                    // An unplugged cable: the line goes away; a new one appears a second later.
                    ecu.options().faults.hangupAfter = -1;
                    unplug(now, 1.0);
                }
            });
        if (fds[1].revents & POLLIN)
            second.receive(now, [](unsigned char) {});
        // Saved after any pass in which the model reports a memory change.
        if (!memoryFile.empty() && ecu.takeMemoryChange())
            saveMemory(memoryFile, ecu);

        // Script commands.
        if (stdinOpen && (fds[2].revents & (POLLIN | POLLHUP))) {
            // Reads stdin in chunks and keeps a partial line in stdinLine until its newline
            // arrives. A read of 0 or an error stops watching stdin.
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
                    double seconds = 0;
                    // Script commands are quit, count, second and "unplug SECONDS"; any other
                    // non-empty line goes to the ECU model, and a line it refuses is reported.
                    if (line == "quit")
                        stopRequested = 1;
                    else if (line == "count")
                        std::cout << "sent: " << adapter.screensSent() << " screens" << std::endl;
                    else if (line == "second")
                        std::cout << "second: " << second.bytesReceived() << " bytes received"
                                  << std::endl;
                    else if (std::sscanf(line.c_str(), "unplug %lf", &seconds) == 1)
                        unplug(now, seconds);
                    else if (!line.empty() && !ecu.command(line, now))
                        std::cerr << "unknown command: " << line << "\n";
                }
            }
        }

        // Bytes to the terminal, paced at the line rate.
        adapter.send(now, stopRequested);
        // The second adapter is paced in the same pass, after the first.
        second.send(now, stopRequested);
    }

    // Both links are removed on a normal stop, after SIGINT, SIGTERM or quit.
    adapter.removeLink();
    second.removeLink();
    if (record)
        std::fclose(record);
    return 0;
}
