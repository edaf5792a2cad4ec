#pragma once

#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/SoundPlayer.h"
#include "link/MemorySerialLine.h"

// A terminal on an in-memory line with a scripted operator and a hand-set clock.
struct TerminalFixture
{
    MemorySerialLine line;
    ScriptedOperator op;
    ManualClock clock;
    RecordingSoundPlayer sound;
    Terminal terminal{line, op, clock};

    LinkSession &session() { return terminal.session(); }
    ControlPanel &panel() { return terminal.panel(); }
    ScreenReceiver &receiver() { return terminal.session().receiver(); }
};

// The text of a screen of `length` characters (positions from 1) with the given ECU type,
// type letter and busy word at 30-36, framed by bytes 1 and 4; an optional REF text goes
// after position 36.
inline QByteArray screenBytes(int length = 87, char ecuType = 'A', char letter = 'T',
                              const QByteArray &ref = {}, const QByteArray &busy = "   1   ")
{
    QByteArray text(length, ' ');
    text[0] = ecuType;
    text[1] = char(47 + 3);
    text[2] = char(47 + 5);
    text[3] = letter;
    if (length >= 36)
        text.replace(29, 7, busy.left(7));
    // Flag bytes keep bit 6; the selected REF point and page are 1.
    for (int position : {37, 72, 73, 74, 75, 76, 77})
        if (position <= length)
            text[position - 1] = '@';
    for (int position : {69, 70})
        if (position <= length)
            text[position - 1] = '0';
    QByteArray framed = "\x01" + text.left(36);
    if (!ref.isEmpty())
        framed += "\x02" + ref + "\x03";
    framed += text.mid(36) + "\x04";
    return framed;
}
