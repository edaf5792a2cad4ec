#pragma once

#include "EcuModel.h"

#include <cstdio>
#include <functional>
#include <string>

// One USB adapter of the virtual ECU: a pseudo-terminal with a link of its own that names it
// for as long as the simulator runs, the ECU behind it and the pacing of what it sends.
// Unplugging it closes the pseudo-terminal at once and removes the link; it comes back later
// as a new pseudo-terminal behind the same link, announced by a new line such as
// "device: /dev/pts/7" (the announcement is the prefix given at construction).
namespace sim {

class PtyAdapter
{
public:
    PtyAdapter(EcuModel &ecu, std::string link, std::string announcement, long baud);
    ~PtyAdapter() { close(); }
    PtyAdapter(const PtyAdapter &) = delete;
    PtyAdapter &operator=(const PtyAdapter &) = delete;

    // Makes the pseudo-terminal, links and announces it; false when none can be made.
    bool plugIn();
    // Gone now, back `seconds` later (an unplug while away moves the return).
    void unplug(double now, double seconds);
    bool pluggedIn() const { return m_master >= 0; }
    // Plugged in again when its time has come; false when no pseudo-terminal can be made.
    bool replugWhenDue(double now);
    // The descriptor to wait on for bytes from the terminal (-1 while unplugged).
    int descriptor() const { return m_master; }
    // How long the caller may wait before the next answer of transfer mode is due (ns).
    long waitNanoseconds() const;

    // Takes what the terminal sent: each byte to the ECU, then to `onByte`, which may unplug
    // the adapter (then the rest of the read is dropped).
    void receive(double now, const std::function<void(unsigned char)> &onByte);
    // Sends what the ECU has for the terminal, paced at the line rate.
    void send(double now, bool stopping);

    long long screensSent() const { return m_screensSent; }
    long long bytesReceived() const { return m_bytesReceived; }
    void removeLink();

private:
    void close();

    EcuModel &m_ecu;
    std::string m_link;
    std::string m_announcement;
    long m_baud;
    double m_bytesPerSecond;
    double m_burstLimit;
    int m_master = -1;
    int m_slave = -1;
    double m_replugAt = -1;
    double m_budget = 0;
    double m_lastTime = 0;
    long long m_screensSent = 0; // screens whose end byte went out
    long long m_bytesReceived = 0;
};

} // namespace sim
