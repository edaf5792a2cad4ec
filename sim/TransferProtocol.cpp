/*
 * Turns each byte from the terminal into the virtual ECU's transfer-mode answer. receive() is a
 * small state machine: a byte goes to a pending 256-byte block write, a run of four parameter
 * bytes, a run of 18 raw bytes, or command(). command() reads or writes the shared EcuMemory and
 * builds every answer through answer(), echo() and block(), and the Faults can add a byte, flip an
 * echo or spoil a checksum at each of them. dropThis() counts a command before the fault checks
 * that read that count.
 */
#include "TransferProtocol.h"

#include "SimText.h"

#include <algorithm>
#include <vector>

namespace sim {

using namespace text;

// Pre-increments the count, so the first sending of a command is judged as number 1. A parameter
// byte is counted under its own value, in the same map as the commands.
bool TransferProtocol::dropThis(int command)
{
    return m_faults.drops(command, ++m_commandCount[command]);
}

void TransferProtocol::answer(int command, const std::string &bytes, std::string &out) const
{
    // When the faults ask for an extra byte on this command, one zero byte follows the answer.
    out += bytes;
    if (m_faults.addsExtraByte(command))
        out += char(0);
}

void TransferProtocol::echo(int command, std::string &out) const
{
    // A wrong echo flips the lowest bit, so 225 is echoed as 224.
    answer(command, std::string(1, char(m_faults.echoesWrongly(command) ? command ^ 1 : command)),
           out);
}

std::string TransferProtocol::block(const uint8_t *data, int size, int command, bool badSum) const
{
    // The answer is the data, then one checksum byte, then the command byte. The checksum is the
    // low 8 bits of the sum of all data bytes, plus one when badSum is set: data 255 and 2 sum to
    // 257 and send 1, or 2 when spoiled.
    std::string out(reinterpret_cast<const char *>(data), size_t(size));
    int sum = 0;
    for (int i = 0; i < size; ++i)
        sum += data[i];
    out += char((sum + (badSum ? 1 : 0)) & 255);
    out += char(m_faults.echoesWrongly(command) ? command ^ 1 : command);
    return out;
}

std::string TransferProtocol::identity() const
{
    std::string id = fixed("Quorvanta ECU A", 16) + fixed("Setup 1.0", 9) + fixed("Prog 3.1", 8) +
                     fixed("QV-0001-SIM-0042", 16) + "OK";
    id[0] = 'Q';
    return id;
}

std::string TransferProtocol::setupScreenAnswer() const
{
    std::string a = "$$ ";
    // settingNames is indexed from screen 1, so m_captureScreen must stay at least 1, as command()
    // keeps it. On page 3 the name is followed by " P03".
    a += fixed(std::string(settingNames[m_captureScreen - 1]) + printfInt(" P%02d", m_capturePage),
               16);
    a += "      ";
    a += printfInt("%02d", m_capturePage);
    a += "   ";
    return a; // 3 + 16 + 6 + 2 + 3 = 30
}

bool TransferProtocol::receive(uint8_t byte, std::string &out)
{
    switch (m_expect) {
    case Expect::Data: {
        // Each data byte is stored at (block - 1) * 256 + index, so byte 10 of block 3 lands at
        // 522. Unless the faults silence it, the byte is echoed, and a spoiled echo inverts all
        // eight bits.
        const int index = m_writeIndex++;
        m_memory.map[size_t((m_writeBlock - 1) * 256 + index)] = byte;
        const bool bad = m_faults.spoilsDataEcho(m_writeBlock, index);
        if (!m_faults.silence)
            out += char(bad ? byte ^ 0xFF : byte);
        if (m_writeIndex == 256)
            m_expect = Expect::Command;
        return true;
    }
    case Expect::Parameter:
        // Only the first of the four parameter bytes can pick the flash page: 176..207 gives page
        // 0..31, and a later 233 reads 1024 bytes from page * 1024. Any other first byte leaves
        // the page as it was.
        if (m_parametersLeft == 4 && byte >= 176 && byte < 208)
            m_flashPage = byte - 176;
        if (--m_parametersLeft == 0)
            m_expect = Expect::Command;
        if (!dropThis(byte))
            echo(byte, out);
        return true;
    case Expect::Raw:
        // Raw bytes are swallowed without an answer until the count runs out.
        if (--m_rawLeft == 0)
            m_expect = Expect::Command;
        return true;
    case Expect::Command:
        break;
    }
    // 252 leaves transfer mode, and the caller sees false. 253 is taken and ignored, and every
    // other byte goes to command().
    if (byte == 252)
        return false;
    if (byte != 253)
        command(byte, out);
    return true;
}

void TransferProtocol::command(int command, std::string &out)
{
    // Counted before the branches, so spoilsBlock sees this command's own count.
    const bool drop = dropThis(command);
    // Holds only whether the command just before was 193, because every command overwrites it.
    // Data, parameter and raw bytes don't pass through here, so they leave it alone.
    const bool afterC1 = m_afterC1;
    m_afterC1 = command == 193;
    if (command == 254) {
        if (!drop)
            answer(command, identity(), out);
    } else if (command >= 225 && command <= 232) {
        // 225..232 read map blocks 1..8: 227 gives n = 3 and sends bytes 512..767.
        const int n = command - 224;
        const bool bad = m_faults.spoilsBlock(n, m_commandCount[command]);
        if (!drop)
            answer(command, block(&m_memory.map[size_t((n - 1) * 256)], 256, command, bad), out);
    } else if (command == 196) {
        // 196 answers a fixed pattern, each index XOR 0x5A, not the memory, and its checksum is
        // never spoiled.
        std::vector<uint8_t> ram(256);
        for (int i = 0; i < 256; ++i)
            ram[size_t(i)] = uint8_t(i ^ 0x5A);
        if (!drop)
            answer(command, block(ram.data(), 256, command, false), out);
    } else if (command == 233) {
        const bool bad = m_faults.spoilsFlashPage(m_flashPage);
        if (!drop)
            answer(command, block(&m_memory.flash[size_t(m_flashPage * 1024)], 1024, command, bad),
                   out);
    } else if (command == 250) {
        m_expect = Expect::Parameter;
        m_parametersLeft = 4;
        if (!drop)
            echo(command, out);
    } else if (command >= 241 && command <= 248) {
        // 241..248 pick block 1..8 for the 256 data bytes that follow, and the echo goes out
        // before any of them.
        m_writeBlock = command - 240;
        m_writeIndex = 0;
        m_expect = Expect::Data;
        if (!drop)
            echo(command, out);
    } else if (command == 193 || command == 194 || command == 195) {
        if (command == 195 && afterC1) {
            // Only 195 straight after 193 erases: it fills the whole map with 255, marks it
            // changed and counts the erase. 194 only marks the map changed.
            std::fill(m_memory.map.begin(), m_memory.map.end(), uint8_t(255));
            m_memory.changed = true;
            ++m_memory.erases;
        }
        if (command == 194)
            m_memory.changed = true;
        if (!drop)
            echo(command, out);
    } else if (command == 249) {
        m_expect = Expect::Raw;
        m_rawLeft = 18;
        if (!drop)
            echo(command, out);
    } else if (command == 198 || command == 199 || command == 237 || command == 239) {
        if (!drop)
            echo(command, out);
    } else if (command == '$' || command == '{' || command == '}') {
        if (command == '$') {
            // '$' restarts at page 1, screen 1. '{' moves to the next page, at most 32, and back
            // to screen 1. '}' moves to the next screen, at most 16. At a limit the same screen is
            // answered again.
            m_capturePage = 1;
            m_captureScreen = 1;
        } else if (command == '{') {
            m_capturePage = std::min(32, m_capturePage + 1);
            m_captureScreen = 1;
        } else {
            m_captureScreen = std::min(16, m_captureScreen + 1);
        }
        if (!drop)
            answer(command, setupScreenAnswer(), out);
    }
    // Anything else is not a command: no answer.
}

} // namespace sim
