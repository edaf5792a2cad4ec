#pragma once

#include "LiveValues.h"

#include <QChar>
#include <QString>

// The programmer's side of a screen: what its header and display lines say.
struct ScreenHeader
{
    QChar screenType;      // position 4: the page's letter
    QString line1;         // positions 5-20, the programmer display's first line
    QString line2;         // positions 21-36, its second line
    QString pageName;      // positions 5-9
    QChar lcdValueFlag;    // position 15: " " a value, "=" a cell without one
    QString lcdValue;      // positions 16-20: the value at the right of the first line
    bool progMode = false; // positions 27-28 read "PG"
};

// One complete screen decoded: the programmer's header and display, and the live values with
// the running and selected cells.
struct LiveScreen
{
    ScreenHeader header;
    LiveValues values;
};

// The header of a screen (positions from 1, the end byte included in the text).
void decodeHeader(const QString &screen, ScreenHeader &header);
// The whole screen. The live values keep what a screen does not carry (the pulse scale of the
// previous screen, the texts of positions 80 on after a short screen).
void decodeScreen(const QString &screen, LiveScreen &decoded);
