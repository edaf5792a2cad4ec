#pragma once

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <utility>

// A framed screen of a page (the fuel map by default) whose engine speed, load, running cell
// and REF values move with n (64 different screens before they repeat), as the ECU streams
// them.
inline QByteArray movingScreen(int n, char letter = 'T')
{
    QByteArray text(87, ' ');
    text[0] = 'A';
    text[1] = char(47 + 1 + n % 16);
    text[2] = char(47 + 1 + (n / 3) % 16);
    text[3] = letter;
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

// Screen fields as (position from 1, characters).
using Fields = std::initializer_list<std::pair<int, QByteArray>>;

// A framed screen: 87 characters with flag bytes at rest, selected REF point and page 1,
// running point 4 on RPM site 6, VIEW mode, the given fields, and an optional REF text.
inline QByteArray dataScreen(char letter, Fields fields = {}, const QByteArray &ref = {})
{
    QByteArray text(87, ' ');
    text[0] = 'A';
    text[1] = char(47 + 4);
    text[2] = char(47 + 6);
    text[3] = letter;
    text.replace(26, 2, "VW");
    text.replace(29, 7, "   1   ");
    for (int p : {37, 72, 73, 74, 75, 76, 77})
        text[p - 1] = '@';
    text[68] = text[69] = '0';
    text.replace(39, 2, "35");
    text.replace(54, 4, "14.7");
    for (const auto &[position, value] : fields)
        text.replace(position - 1, value.size(), value);
    QByteArray framed = "\x01" + text.left(36);
    if (!ref.isEmpty())
        framed += "\x02" + ref + "\x03";
    return framed + text.mid(36) + "\x04";
}

// A REF text of 16 fields of `width` characters, the given fields repeated.
inline QByteArray refText(int width, const QList<QByteArray> &fields)
{
    QByteArray ref;
    for (int i = 0; i < 16; ++i)
        ref += fields.value(i % fields.size()).leftJustified(width, ' ', true);
    return ref;
}

// A flag byte of the screen: the bits given, bit 6 always set.
inline QByteArray flagByte(int bits)
{
    return QByteArray(1, char(64 | bits));
}

// A character of the screen's position fields: site n as code n + 47.
inline QByteArray siteCode(int site)
{
    return QByteArray(1, char(47 + site));
}

// A map block of 256 cell records: record k (from 1) from `record`, cut after `records`.
template <typename Record> QByteArray mapBlock(Record record, int records = 256)
{
    QByteArray block;
    for (int k = 1; k <= records; ++k)
        block += record(k);
    return block;
}
