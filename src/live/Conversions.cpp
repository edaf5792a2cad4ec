/*
 * Turns the two-character hex fields of ECU screens and log records into display texts. Each field
 * is read through digitAt, which yields a null character past the field's end, so short fields
 * decode as zero digits instead of failing. hexByte, pulseValue and pwmValue combine both digits
 * as one byte value. fixedPoint and thousands instead pair the high digit with the low digit's
 * hundredths from the fractions table. The word functions scan a fixed bit order, and the last set
 * bit's word replaces any earlier one.
 */
#include "Conversions.h"

#include "common/NumberFormat.h"
#include "common/TextNumber.h"

#include <array>

namespace Conversions {

namespace {

constexpr std::array<const char *, 16> fractions = {"00", "06", "12", "18", "25", "32", "38", "44",
                                                    "50", "56", "62", "68", "75", "82", "88", "95"};

// Past the end this gives a null character, which hexDigitValue reads as 0, so "3" decodes like
// "30".
QChar digitAt(QStringView field, qsizetype index)
{
    return index < field.size() ? field[index] : QChar();
}

int high(QStringView field)
{
    return hexDigitValue(digitAt(field, 0));
}

int low(QStringView field)
{
    return hexDigitValue(digitAt(field, 1));
}

} // namespace

int hexDigitValue(QChar digit)
{
    const char16_t c = digit.unicode();
    // Only uppercase letters count, so "a" reads as 0, not 10.
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 0;
}

QString hexDigitFraction(QChar digit)
{
    // hexDigitValue never leaves 0..15, so the index always falls inside the 16 entries.
    return QLatin1String(fractions[size_t(hexDigitValue(digit))]);
}

QString hexByte(QStringView field)
{
    return QString::number(high(field) * 16 + low(field));
}

QString fixedPoint(QStringView field)
{
    return QString::number(high(field)) + u'.' + hexDigitFraction(digitAt(field, 1));
}

QString thousands(QStringView field)
{
    return QString::number(high(field)) + hexDigitFraction(digitAt(field, 1)) + u'0';
}

QString pulseValue(QStringView field, bool halfRate)
{
    // At half rate "15" becomes "1.32" (fraction of 5 is "32"), halved to 0.66. Otherwise it is
    // (16 + 5) / 21 = 1.00.
    const double value =
        halfRate ? numberOfText(fixedPoint(field)) / 2.0 : (high(field) * 16 + low(field)) / 21.0;
    return formatMask(value, u"#0.00");
}

QString pwmValue(QStringView field)
{
    // "FF" gives 255 x 392 / 1000 = 99.96.
    return formatMask((high(field) * 16 + low(field)) * 392 / 1000.0, u"#0.00");
}

QString errorWord(int faultBits)
{
    static constexpr struct
    {
        int bit;
        const char *word;
    } order[] = {{4, "AIR"}, {5, "BAT"}, {3, "WAT"}, {2, "TPS"}, {0, "MAP"}, {1, "RPM"}};
    QString word = QStringLiteral(".");
    // With bits 4 and 1 both set, "AIR" is replaced by "RPM".
    for (const auto &o : order)
        if (faultBits & (1 << o.bit))
            word = QLatin1String(o.word);
    return word;
}

QString logStatusWord(int flags1, int flags2)
{
    static constexpr struct
    {
        bool first;
        int bit;
        const char *word;
    } order[] = {{true, 3, "IDLE"},    {false, 2, "DECEL"}, {false, 1, "Water_T"},
                 {false, 4, "BSTcut"}, {true, 4, "Pumps"},  {false, 5, "REVlim"},
                 {false, 3, "RPMcut"}, {true, 1, "Maxduty"}};
    QString word = QStringLiteral(".");
    for (const auto &o : order)
        if ((o.first ? flags1 : flags2) & (1 << o.bit))
            word = QLatin1String(o.word);
    return word;
}

int afrBand(QString &afrText)
{
    const double afr = numberOfText(afrText);
    afrText = shortestText(afr);
    // 14.7 first fits limits[8], giving band 8; 10.0 gives 16; 17.5 passes every limit and gives
    // 0.
    static constexpr double limits[] = {10.6, 11,   11.5, 12,   12.5, 13, 13.5, 14,
                                        14.7, 14.8, 15,   15.2, 15.5, 16, 16.5, 17};
    for (int i = 0; i < 16; ++i)
        if (afr <= limits[i])
            return 16 - i;
    return 0;
}

} // namespace Conversions
