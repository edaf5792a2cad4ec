#pragma once

#include <QString>

// The operator's key help: the help frame's texts for the disconnected and connected states
// and the quick-keys box, exactly as the terminal has always shown them (leading and trailing
// blanks, tabs and CR LF line breaks included).
namespace HelpTexts {

QString disconnectedHelp();    // HELP_Label1 while disconnected
QString noConnection();        // HELP_Label3 while disconnected
QString connectedNavigation(); // HELP_Label1 while connected
QString connectedProgKeys();   // HELP_Label2 while connected
QString quickKeys();           // the quick-keys box

} // namespace HelpTexts
