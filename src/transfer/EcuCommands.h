#pragma once

// The bytes of transfer mode that the terminal sends, and the sizes of the ECU's answers.
// 253 (enter) and 252 (leave) belong to the link (LinkByte); everything spoken in between is
// named here.
namespace EcuCommand {

inline constexpr int identity = 254;       // answered by 51 bytes
inline constexpr int readFlashBlock = 233; // the 1024 bytes at the address set up before
inline constexpr int readRamBlock = 196;   // a 256-byte RAM block
inline constexpr int setAddress = 250;     // four echoed parameter bytes follow
inline constexpr int armEeprom = 193;      // sent before an erase and before a commit
inline constexpr int eraseMaps = 195;      // after armEeprom: the map memory erased
inline constexpr int commitBlock = 194;    // after armEeprom: the block just written kept
inline constexpr int rawBytesFollow = 249; // test: 18 raw bytes follow
inline constexpr int rawBytesEnd = 198;    // test: after those bytes
inline constexpr int addressTestEnd = 199; // test: after the address set-up of "4 bytes"
inline constexpr int pageUp = 237;         // test: the ECU's page up
inline constexpr int pageDown = 239;       // test: the ECU's page down
inline constexpr char captureFirst = '$';  // first screen of the first setup page
inline constexpr char captureNextPage = '{';
inline constexpr char captureNextScreen = '}';

// Block n (1..8) of the map memory.
constexpr int readMapBlock(int n)
{
    return 224 + n;
}
constexpr int writeMapBlock(int n)
{
    return 240 + n;
}

// The parameter bytes of an address set-up: a page selector, then a second byte, then the
// two closing bytes.
constexpr int flashPageSelector(int page)
{
    return 176 + page;
}
inline constexpr int setupBlockSelector = 192;
inline constexpr int testAddressSelector = 1;
inline constexpr int testAddressSecond = 20;
inline constexpr int addressEnd1 = 31;
inline constexpr int addressEnd2 = 32;

} // namespace EcuCommand

namespace EcuAnswer {
inline constexpr int identitySize = 51;
inline constexpr int mapBlockSize = 256;
inline constexpr int flashBlockSize = 1024;
inline constexpr int screenSize = 30;
inline constexpr int mapBlocks = 8;
inline constexpr int flashPages = 32;
} // namespace EcuAnswer
