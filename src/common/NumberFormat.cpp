#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Digits of |value| rounded to 15 significant digits, as integer and fraction digit strings.
// Going through 15 significant digits first makes 2.675 round like the decimal it stands for.
void decimalDigits(double value, std::string &integer, std::string &fraction)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    // buffer: d.dddddddddddddde[+-]xx
    std::string mantissa;
    mantissa += buffer[0];
    mantissa.append(buffer + 2, 14);
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    // The decimal point stands after (exponent + 1) digits of the mantissa.
    const int pointAt = exponent + 1;
    if (pointAt <= 0) {
        integer.assign(1, '0');
        fraction.assign(size_t(-pointAt), '0');
        fraction += mantissa;
    } else if (pointAt >= int(mantissa.size())) {
        integer = mantissa;
        integer.append(size_t(pointAt - int(mantissa.size())), '0');
        fraction.clear();
    } else {
        integer = mantissa.substr(0, size_t(pointAt));
        fraction = mantissa.substr(size_t(pointAt));
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
}

// Rounds the digit strings to `decimals` fraction digits, halves up (the sign is applied by the
// caller, so this is away from zero).
void roundDigits(std::string &integer, std::string &fraction, int decimals)
{
    const size_t keep = size_t(decimals);
    if (fraction.size() <= keep) {
        fraction.append(keep - fraction.size(), '0');
        return;
    }
    const bool up = fraction[keep] >= '5';
    fraction.resize(keep);
    if (!up)
        return;
    std::string all = integer + fraction;
    int i = int(all.size()) - 1;
    while (i >= 0 && all[size_t(i)] == '9') {
        all[size_t(i)] = '0';
        --i;
    }
    if (i < 0)
        all.insert(all.begin(), '1');
    else
        ++all[size_t(i)];
    integer = all.substr(0, all.size() - keep);
    fraction = all.substr(all.size() - keep);
}

bool allZero(const std::string &digits)
{
    return digits.find_first_not_of('0') == std::string::npos;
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
    std::string integer, fraction;
    decimalDigits(value, integer, fraction);
    std::string text = integer;
    if (!fraction.empty())
        text += '.' + fraction;
    if (value < 0 && !(allZero(integer) && allZero(fraction)))
        text.insert(text.begin(), '-');
    take(text.data(), int(text.size()));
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

    std::string integer, fraction;
    decimalDigits(value, integer, fraction);
    roundDigits(integer, fraction, decimals);
    const bool negative = value < 0 && !(allZero(integer) && allZero(fraction));

    if (integer == "0" && minIntegerDigits == 0)
        integer.clear();
    if (int(integer.size()) < minIntegerDigits)
        integer.insert(0, size_t(minIntegerDigits) - integer.size(), '0');

    std::string text = negative ? "-" : "";
    text += integer;
    if (decimals > 0)
        text += '.' + fraction;
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
