#include "TextNumber.h"

#include <charconv>
#include <limits>
#include <string>

double numberOfText(QStringView text)
{
    std::string clean;
    bool signSeen = false;
    bool pointSeen = false;
    bool digitSeen = false;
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
    if (!digitSeen)
        return 0.0;
    double value = 0.0;
    const char *first = clean.data();
    if (*first == '-')
        ++first; // from_chars takes no '+' and we add the sign ourselves
    std::from_chars(first, clean.data() + clean.size(), value);
    if (value == 0.0)
        return 0.0; // never a negative zero
    return clean.front() == '-' ? -value : value;
}

double valueOfText(QStringView text)
{
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            return numberOfText(text);
    return std::numeric_limits<double>::quiet_NaN();
}
