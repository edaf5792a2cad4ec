#pragma once

#include <QChar>

// The programmer's keys as the ECU knows them: one character each, one byte on the wire.
// Keyboard keys, touch keys, buttons and menu entries all name a Key, and LinkSession::send
// turns it into its one code, so a code always goes out the same way.
enum class Key {
    Up,           // "A"
    Down,         // "B"
    Left,         // "D"
    Right,        // "C"
    ProgView,     // "p": switch between VIEW and PROG
    PageUp,       // ","
    PageDown,     // "."
    Increment,    // "="
    Decrement,    // "-"
    Capture,      // " ": capture the current REF point
    TakeCopy,     // "c"
    PasteCopy,    // "+"
    ClearCell,    // DEL
    MainScreen,   // "M"
    LoadMaps,     // "t"
    IgnitionMaps, // "i"
    FuelMaps,     // "f"
    AccelPump,    // "a"
    TempMaps,     // "w"
    AuxOutputs,   // "x"
    Options,      // "o"
    Setup,        // "s"
    EcuSetup,     // "e"
    DataScreens,  // "d"
    LoadEcuLog,   // "~"
    KeyR,         // "R"
    KeySlash,     // "/"
    Key5,         // "5"
    Tab,          // TAB
    ChartTable,   // "Z": a table screen for the 3D chart
    ViewTable,    // "z": a table screen for the table view
    LogReceived,  // "*": sent for each ECU-log REF text
};

struct KeyCodeEntry
{
    Key key;
    char16_t code;
};

// The key-code table, in the order the programmer's keys are documented.
inline constexpr KeyCodeEntry keyCodeTable[] = {
    {Key::Up, u'A'},         {Key::Down, u'B'},
    {Key::Left, u'D'},       {Key::Right, u'C'},
    {Key::ProgView, u'p'},   {Key::PageUp, u','},
    {Key::PageDown, u'.'},   {Key::Increment, u'='},
    {Key::Decrement, u'-'},  {Key::Capture, u' '},
    {Key::TakeCopy, u'c'},   {Key::PasteCopy, u'+'},
    {Key::ClearCell, 127},   {Key::MainScreen, u'M'},
    {Key::LoadMaps, u't'},   {Key::IgnitionMaps, u'i'},
    {Key::FuelMaps, u'f'},   {Key::AccelPump, u'a'},
    {Key::TempMaps, u'w'},   {Key::AuxOutputs, u'x'},
    {Key::Options, u'o'},    {Key::Setup, u's'},
    {Key::EcuSetup, u'e'},   {Key::DataScreens, u'd'},
    {Key::LoadEcuLog, u'~'}, {Key::KeyR, u'R'},
    {Key::KeySlash, u'/'},   {Key::Key5, u'5'},
    {Key::Tab, 9},           {Key::ChartTable, u'Z'},
    {Key::ViewTable, u'z'},  {Key::LogReceived, u'*'},
};

constexpr QChar keyCode(Key key)
{
    for (const KeyCodeEntry &entry : keyCodeTable)
        if (entry.key == key)
            return QChar(entry.code);
    return QChar();
}

// Bytes the link writes itself, outside the key senders.
namespace LinkByte {
inline constexpr char startStream = '*';
inline constexpr char endSession = 'q';
inline constexpr char enterTransfer = char(253);
inline constexpr char leaveTransfer = char(252);
} // namespace LinkByte
