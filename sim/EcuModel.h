#pragma once

#include "VirtualEngine.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The virtual ECU's behaviour without any I/O: bytes received go in through receive(), bytes
// to send come out of nextOutput(); the caller paces them onto the line. Time is passed in
// seconds so the moving engine and the busy words follow the wall clock.
namespace sim {

struct Faults
{
    bool silence = false;
    std::map<int, int> drop;    // command -> occurrence to drop (0: every one)
    std::vector<int> wrongEcho; // commands echoed wrongly
    std::optional<std::pair<int, int>> wrongDataEcho; // burn block 1-8, byte index 0-255
    std::map<int, int> badChecksumBlock; // map block 1-8 -> read to spoil (0: every one)
    std::vector<int> badChecksumFlash;   // flash pages 0-31
    std::vector<int> extraByte;          // commands answered with one byte too many
    int delayMs = 0;
    long hangupAfter = -1; // received bytes before the line is closed
    bool badType = false;
    double noise = 0.0;
    double savingSeconds = 0.0;
};

// Adds one fault rule (from --fault or the "fault" command); false when it is not one.
bool addFault(Faults &faults, const std::string &rule);

struct Options
{
    char ecuType = 'A';
    int configByte = 0x41; // MAP sensor type 1, RPM range 0, bit 6 set
    bool shortScreens = false;
    Faults faults;
};

class EcuModel
{
public:
    static constexpr int mapBytes = 2048;
    static constexpr int flashBytes = 32 * 1024;

    explicit EcuModel(Options options);

    Options &options() { return m_options; }
    std::vector<uint8_t> &mapMemory() { return m_map; }
    std::vector<uint8_t> &flashMemory() { return m_flash; }
    VirtualEngine &engine() { return m_engine; }
    // Set whenever a burn changed the map memory; the caller saves it and clears the flag.
    bool memoryChanged = false;

    // One byte from the terminal.
    void receive(uint8_t byte, double now);
    // Up to maxBytes bytes ready to go out now (while streaming, a new screen is produced
    // whenever the previous one has gone out).
    std::string nextOutput(double now, size_t maxBytes);
    // An answer of transfer mode waits to be sent (it is due as soon as the line allows).
    bool answerPending() const { return m_transfer && !m_queue.empty(); }
    bool streaming() const { return m_streaming; }
    bool transferMode() const { return m_transfer; }

    // Script commands from standard input; false when unknown.
    bool command(const std::string &line, double now);
    // Seconds of silence asked for by "pause S".
    double pausedUntil = 0.0;

    // The text characters of the screen that would be sent now (for tests and the README).
    std::string screenText(double now);

private:
    struct Page
    {
        char letter;
        char group; // key that selects the page group
        const char *name;
        int format; // 0 none, 1 wide, 2 split, 3 plain, 4 percent, 5 degrees
        int row;    // 16-byte row of the map memory (split pages: the fuel map)
    };
    static const std::vector<Page> &pages();
    const Page &page() const { return pages()[size_t(m_page)]; }

    void screenKey(uint8_t key, double now);
    void transferByte(uint8_t byte, double now);
    void answer(int command, const std::string &bytes);
    bool dropThis(int command);
    std::string block(const uint8_t *data, int size, int command, bool badSum);
    std::string identity() const;
    std::string setupScreenAnswer() const;

    std::string buildScreen(double now);
    std::string refText() const;
    std::string mapBlockText() const;
    std::string ecuLogText();
    std::string cellText(int pageIndex, int point) const;
    uint8_t &cell(int pageIndex, int point);
    std::string lineOne() const;
    void updateEngine(double now);
    // The running cell: RPM site and load site, 1..16.
    std::pair<int, int> runningCell() const;

    Options m_options;
    std::vector<uint8_t> m_map;
    std::vector<uint8_t> m_flash;
    std::mt19937 m_random{12345};

    // Screen mode.
    bool m_streaming = false;
    bool m_prog = false;
    int m_page = 0;       // index into pages()
    int m_pageNumber = 1; // 1-16 within the group (the fuel map: the RPM site)
    int m_point = 1;      // selected REF point 1-16
    bool m_mainScreen = true;
    bool m_setupWalk = false;
    int m_walkPage = 0; // 1-32 while walking the setup pages
    int m_walkScreen = 1;
    int m_copied = -1;
    double m_savingUntil = -1;
    double m_dataLogUntil = -1;
    char m_pendingTable = 0; // 'z' or 'Z' when a map block screen is due
    bool m_logDue = false;
    std::string m_queue;
    std::string m_afterSaving; // the rest of a screen the ECU stopped in while saving

    // The moving engine.
    double m_rpm = 850, m_load = -18, m_tps = 0, m_water = 20, m_air = 22, m_afr = 14.7;
    double m_battery = 13.8;
    bool m_fuelCut = false;
    VirtualEngine m_engine;
    std::map<std::string, double> m_fixed; // values held by script commands
    int m_errors = 0;

    // Transfer mode.
    bool m_transfer = false;
    enum class Expect { Command, Parameter, Data, Raw } m_expect = Expect::Command;
    int m_parametersLeft = 0;
    int m_flashPage = 0;
    int m_writeBlock = 0;
    int m_writeIndex = 0;
    int m_rawLeft = 0;
    bool m_afterC1 = false;
    std::map<int, int> m_commandCount;
    int m_capturePage = 1;
    int m_captureScreen = 1;
};

} // namespace sim
