#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The faults the virtual ECU can be told to show (from --fault or the "fault" command), and
// the questions its protocol asks of them before it answers.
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
    // Faults of the line at one byte of transfer mode, counted from 1 over the whole run: a
    // byte the ECU sends that is lost, inverted, or followed by an extra zero; a byte the
    // terminal sends that never reaches the ECU; the ECU falling silent after a byte it sent.
    long loseSent = 0;
    long flipSent = 0;
    long extraAfterSent = 0;
    long loseReceived = 0;
    long muteAfterSent = 0;
    bool badType = false;
    double noise = 0.0;
    double savingSeconds = 0.0;

    // The `occurrence`-th receipt of `command` (counted from 1) goes unanswered.
    bool drops(int command, int occurrence) const
    {
        if (silence)
            return true;
        const auto it = drop.find(command);
        return it != drop.end() && (it->second == 0 || it->second == occurrence);
    }
    bool echoesWrongly(int command) const { return contains(wrongEcho, command); }
    bool addsExtraByte(int command) const { return contains(extraByte, command); }
    // The `read`-th read of map block `block` (1-8) carries a wrong checksum.
    bool spoilsBlock(int block, int read) const
    {
        const auto it = badChecksumBlock.find(block);
        return it != badChecksumBlock.end() && (it->second == 0 || it->second == read);
    }
    bool spoilsFlashPage(int page) const { return contains(badChecksumFlash, page); }
    bool spoilsDataEcho(int block, int index) const
    {
        return wrongDataEcho && wrongDataEcho->first == block && wrongDataEcho->second == index;
    }
    // An answer of transfer mode on its way out, with the line's faults at its bytes;
    // `sentSoFar` counts the bytes sent in transfer mode before it.
    std::string onTheWayOut(const std::string &answer, long &sentSoFar) const;
    // The `received`-th byte received in transfer mode is lost on the way.
    bool losesReceived(long received) const { return loseReceived > 0 && received == loseReceived; }

private:
    static bool contains(const std::vector<int> &list, int value)
    {
        return std::find(list.begin(), list.end(), value) != list.end();
    }
};

// Adds one fault rule (from --fault or the "fault" command); false when it is not one.
bool addFault(Faults &faults, const std::string &rule);

} // namespace sim
