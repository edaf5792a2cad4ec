#pragma once

#include <QString>
#include <QStringList>

class Operator;
class SerialLine;

// The port settings dialog's logic and the per-user store of the port settings (section
// "Properties": "Settings", "CommPort", "Handshaking", "Echo", every value stored as text).
namespace PortPreferences {

// What the dialog shows for a settings string such as "19200,n,8,1.5".
struct ShownSettings
{
    QString speed;
    int parityIndex = -1; // into parityNames(), -1 when the letter names none
    QString dataBits;
    QString stopBits;
};

// The dialog's lists, in list order.
QStringList portNames();    // "Com1" .. "Com16"
QStringList speedNames();   // "19200", "38400", "115200", "500000"
QStringList dataBitNames(); // "4" .. "8"
QStringList parityNames();  // "Even", "Odd", "None", "Mark", "Space"
QStringList stopBitNames(); // "1", "1.5", "2"
QStringList flowNames();    // handshaking 0 to 3
QStringList echoNames();    // "Off", "On"

// Reads the settings text by its fixed layout from the end (speed, parity letter, data bits,
// stop bits); never reads outside the text, whatever it holds.
ShownSettings showSettings(const QString &settings);

// The settings string from the four list texts: each trimmed, parity reduced to its first
// letter in upper case ("19200,N,8,1").
QString buildSettings(const QString &speed, const QString &parity, const QString &dataBits,
                      const QString &stopBits);

struct Choice
{
    int port = 1; // list position + 1
    QString speed, parity, dataBits, stopBits;
    int handshaking = 0;
    bool echo = false;
};

// Applies the dialog's choice to the line and stores it. On a refused value the line keeps
// what was already applied, nothing is stored, the error is shown with a warning icon, and the
// result is false (the dialog stays open).
bool applyChoice(const Choice &choice, SerialLine &line, Operator &op);

// The stored echo choice ("Echo" is "True"); off when none is stored. The link never echoes: the
// choice is only kept, so the dialog shows it and a later OK does not undo it.
bool storedEcho();

// Whether a session on a Com number waits for its adapter after a lost line, and how long;
// kept per Com number ("Reconnect/ComN", "Reconnect/ComNSeconds").
struct Reconnect
{
    static constexpr int defaultSeconds = 60;
    static constexpr int maxSeconds = 3600;
    bool on = false;
    int timeoutSeconds = defaultSeconds;
};
Reconnect storedReconnect(int port);
void storeReconnect(int port, const Reconnect &choice);

// Applies the stored settings at start-up; returns the text for the raw-screen label, for
// example "False 0 1 19200,N,8,1".
QString applyStored(SerialLine &line, Operator &op);

} // namespace PortPreferences
