/*
 * Reads numbers from text. plainDecimal is a fast exact path for short decimals; numberOfWholeText
 * falls back to from_chars for the whole text; numberOfText first cleans a loosely written text,
 * and valueOfText adds NaN for a text with no digit.
 */
#include "TextNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A plain decimal of up to 15 digits ("-12.345"): its digits as an exact integer over an exact
// power of ten is one correctly rounded division, the double the general conversion gives.
// False for any other form.
bool plainDecimal(std::string_view text, double &value)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *at = text.data();
    const char *const end = at + text.size();
    // A lone "-" leaves nothing after it and fails the next check.
    const bool negative = at < end && *at == '-';
    at += negative ? 1 : 0;
    // Up to 15 digits (a double holds them exactly) and a point.
    if (at == end || end - at > 16)
        return false;
    unsigned long long mantissa = 0;
    const char *point = nullptr;
    for (; at < end; ++at) {
        // Characters below '0' wrap to large unsigned values, so one comparison rejects every
        // non-digit.
        const unsigned digit = unsigned(*at) - unsigned('0');
        if (digit < 10)
            mantissa = mantissa * 10 + digit;
        else if (*at == '.' && !point)
            point = at;
        else
            return false;
    }
    const long digits = long(text.size()) - (negative ? 1 : 0) - (point ? 1 : 0);
    if (digits < 1 || digits > 15)
        return false;
    // Both operands are exact (mantissa below 10^15, power at most 10^15): "-12.345" is 12345 /
    // 1000.
    const double magnitude = double(mantissa) / powers[point ? end - point - 1 : 0];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool numberOfWholeText(std::string_view text, double &value)
{
    if (plainDecimal(text, value))
        return true;
    double read = 0.0;
    // from_chars also takes exponents but no leading '+' or blank; a whole-text match and a finite
    // result are both required.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

double numberOfText(QStringView text)
{
    std::string clean;
    bool signSeen = false;
    bool pointSeen = false;
    bool digitSeen = false;
    // Blanks are skipped anywhere; a sign counts only before any digit or point, and the first
    // other character ends the number. " - 12.5kg" reads as -12.5, "1.2.3" as 1.2.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if ((c == u'-' || c == u'+') && !signSeen && !pointSeen && !digitSeen) {
            signSeen = true;
            if (c == u'-')
                clean += '-';
            continue;
        }
        if (c == u'.' && !pointSeen) {
            pointSeen = true;
            clean += '.';
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            digitSeen = true;
            clean += char(c);
            continue;
        }
        break;
    }
    double value = 0.0;
    // A text without digits, or one that fails, reads as 0; so does "-0".
    if (!digitSeen || !numberOfWholeText(clean, value) || value == 0.0)
        return 0.0; // never a negative zero
    return value;
}

double valueOfText(QStringView text)
{
    // NaN only when no digit appears at all; "abc1" still gives 0, since reading stops at "a".
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            return numberOfText(text);
    return std::numeric_limits<double>::quiet_NaN();
}
