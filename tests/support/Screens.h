#pragma once

#include <QByteArray>

// A framed screen of the fuel map page whose engine speed, load, running cell and REF values
// move with n (64 different screens before they repeat), as the ECU streams them.
inline QByteArray movingScreen(int n)
{
    QByteArray text(87, ' ');
    text[0] = 'A';
    text[1] = char(47 + 1 + n % 16);
    text[2] = char(47 + 1 + (n / 3) % 16);
    text[3] = 'T';
    text.replace(4, 16, "Fuel  p01  05.25");
    text.replace(20, 16, "REF 03VW   3    ");
    for (int p : {37, 72, 73, 74, 75, 76, 77})
        text[p - 1] = '@';
    text[68] = char(47 + 1 + n % 16);
    text[69] = '2';
    const char hex[] = "0123456789ABCDEF";
    text[39] = hex[(n / 16) % 10];
    text[40] = hex[n % 16];
    text.replace(41, 3, QByteArray::number(n % 30 - 15).rightJustified(3, ' '));
    text.replace(54, 4, "14.7");
    QByteArray ref;
    for (int i = 0; i < 16; ++i)
        ref += " " + QByteArray::number(100 + i * 40 + n % 7).rightJustified(4, '0');
    return "\x01" + text.left(36) + "\x02" + ref + "\x03" + text.mid(36) + "\x04";
}
