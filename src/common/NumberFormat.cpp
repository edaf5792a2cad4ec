#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Decimal digits of |value|: the integer digits (at least one, no leading zeros) and the
// fraction digits (no trailing zeros), in buffers that hold any double, so that formatting a
// value allocates nothing but its text.
struct Digits
{
    char integer[340];
    int integerSize = 0;
    char fraction[360];
    int fractionSize = 0;
};

bool allZero(const char *digits, int size)
{
    for (int i = 0; i < size; ++i)
        if (digits[i] != '0')
            return false;
    return true;
}

// |value| rounded to 15 significant digits. Going through 15 significant digits first makes
// 2.675 round like the decimal it stands for.
void decimalDigits(double value, Digits &d)
{
    char buffer[64];
    const char *end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, 14)
                          .ptr;
    // buffer: d.dddddddddddddde[+-]xx
    char mantissa[15];
    mantissa[0] = buffer[0];
    std::memcpy(mantissa + 1, buffer + 2, 14);
    const char *e = static_cast<const char *>(std::memchr(buffer, 'e', size_t(end - buffer)));
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    // The decimal point stands after (exponent + 1) digits of the mantissa.
    const int pointAt = exponent + 1;
    if (pointAt <= 0) {
        d.integer[0] = '0';
        d.integerSize = 1;
        std::memset(d.fraction, '0', size_t(-pointAt));
        std::memcpy(d.fraction - pointAt, mantissa, 15);
        d.fractionSize = 15 - pointAt;
    } else if (pointAt >= 15) {
        std::memcpy(d.integer, mantissa, 15);
        std::memset(d.integer + 15, '0', size_t(pointAt - 15));
        d.integerSize = pointAt;
        d.fractionSize = 0;
    } else {
        std::memcpy(d.integer, mantissa, size_t(pointAt));
        d.integerSize = pointAt;
        std::memcpy(d.fraction, mantissa + pointAt, size_t(15 - pointAt));
        d.fractionSize = 15 - pointAt;
    }
    while (d.fractionSize > 0 && d.fraction[d.fractionSize - 1] == '0')
        --d.fractionSize;
    int zeros = 0;
    while (zeros < d.integerSize - 1 && d.integer[zeros] == '0')
        ++zeros;
    if (zeros > 0) {
        std::memmove(d.integer, d.integer + zeros, size_t(d.integerSize - zeros));
        d.integerSize -= zeros;
    }
}

// Rounds the digits to `decimals` fraction digits, halves up (the sign is applied by the
// caller, so this is away from zero); the fraction then has exactly `decimals` digits.
void roundDigits(Digits &d, int decimals)
{
    if (d.fractionSize <= decimals) {
        std::memset(d.fraction + d.fractionSize, '0', size_t(decimals - d.fractionSize));
        d.fractionSize = decimals;
        return;
    }
    const bool up = d.fraction[decimals] >= '5';
    d.fractionSize = decimals;
    if (!up)
        return;
    // Carry from the last kept digit through the fraction into the integer.
    for (int i = decimals - 1; i >= 0; --i) {
        if (d.fraction[i] != '9') {
            ++d.fraction[i];
            return;
        }
        d.fraction[i] = '0';
    }
    for (int i = d.integerSize - 1; i >= 0; --i) {
        if (d.integer[i] != '9') {
            ++d.integer[i];
            return;
        }
        d.integer[i] = '0';
    }
    std::memmove(d.integer + 1, d.integer, size_t(d.integerSize));
    d.integer[0] = '1';
    ++d.integerSize;
}

} // namespace

namespace {

// The shortest text of a finite value, given to `take` as Latin-1 characters.
template <typename Take> void shortestChars(double value, Take &&take)
{
    char out[48];
    // Whole numbers (most live values) need no digit expansion.
    if (std::abs(value) < 1e15 && value == std::trunc(value)) {
        take(out, int(std::to_chars(out, out + sizeof out, qint64(value)).ptr - out));
        return;
    }
    // The shortest text that reads back as the value: when it has at most 15 significant
    // digits it is also the value rounded to 15 of them, the text asked for (the values of
    // screens and logs, which come from short decimal texts, all take this way).
    const auto shortest = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed);
    if (shortest.ec == std::errc()) {
        int significant = 0;
        bool leading = true;
        for (const char *c = out; c < shortest.ptr; ++c) {
            if (*c < '0' || *c > '9')
                continue;
            leading = leading && *c == '0';
            significant += !leading;
        }
        if (significant <= 15) {
            take(out, int(shortest.ptr - out));
            return;
        }
    }
    Digits d;
    decimalDigits(value, d);
    char text[sizeof d.integer + sizeof d.fraction + 2];
    int size = 0;
    if (value < 0 && !(allZero(d.integer, d.integerSize) && allZero(d.fraction, d.fractionSize)))
        text[size++] = '-';
    std::memcpy(text + size, d.integer, size_t(d.integerSize));
    size += d.integerSize;
    if (d.fractionSize > 0) {
        text[size++] = '.';
        std::memcpy(text + size, d.fraction, size_t(d.fractionSize));
        size += d.fractionSize;
    }
    take(text, size);
}

} // namespace

QString shortestText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text;
    shortestChars(
        value, [&text](const char *chars, int size) { text = QString::fromLatin1(chars, size); });
    return text;
}

void appendShortestText(QString &text, double value)
{
    if (std::isnan(value))
        return;
    if (!std::isfinite(value)) {
        text += QString::number(value);
        return;
    }
    shortestChars(value,
                  [&text](const char *chars, int size) { text += QLatin1String(chars, size); });
}

QString shortestFloatText(float value)
{
    if (!std::isfinite(value))
        return QString::number(double(value));
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return QString::fromLatin1(text, end.ptr - text);
}

QString formatMask(double value, QStringView mask)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const qsizetype point = mask.indexOf(u'.');
    const QStringView integerMask = point < 0 ? mask : mask.left(point);
    const int decimals = point < 0 ? 0 : int(mask.size() - point - 1);
    const int minIntegerDigits = int(integerMask.count(u'0'));

    Digits d;
    decimalDigits(value, d);
    // No double has fraction digits beyond the buffer: more decimals are zeros.
    const int kept = std::min(decimals, int(sizeof d.fraction));
    roundDigits(d, kept);
    const bool negative =
        value < 0 && !(allZero(d.integer, d.integerSize) && allZero(d.fraction, d.fractionSize));
    if (d.integerSize == 1 && d.integer[0] == '0' && minIntegerDigits == 0)
        d.integerSize = 0;

    const int integerDigits = std::max(minIntegerDigits, d.integerSize);
    QString text(qsizetype(negative) + integerDigits + (decimals > 0 ? 1 + decimals : 0), u'0');
    QChar *out = text.data();
    if (negative)
        *out++ = u'-';
    out += integerDigits - d.integerSize; // the mask's leading zeros
    for (int i = 0; i < d.integerSize; ++i)
        *out++ = QLatin1Char(d.integer[i]);
    if (decimals > 0) {
        *out++ = u'.';
        for (int i = 0; i < kept; ++i)
            *out++ = QLatin1Char(d.fraction[i]);
    }
    return text;
}
