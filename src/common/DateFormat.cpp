/*
 * Formats a date in two steps: the mask is first split into tokens, then each token is written
 * from the date and time. tokenize groups each run of one letter, in either case, into a field
 * with its width and keeps every other run as literal text. A second pass turns month tokens of
 * one or two letters that sit next to an hour or before seconds into minutes. formatDate scans all
 * tokens for am/pm before writing anything, because an am/pm anywhere switches every hour token to
 * the twelve-hour clock.
 */
#include "DateFormat.h"

#include <array>

namespace {

constexpr std::array<const char *, 7> dayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
constexpr std::array<const char *, 12> monthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

enum class Kind { Literal, Year4, Year2, Month, Minute, Day, Hour, Second, AmPm };

struct Token
{
    Kind kind = Kind::Literal;
    int width = 0;   // letters in the token (2 for "mm", 4 for "dddd")
    QString literal; // Literal text, or the am/pm token as written
};

QList<Token> tokenize(QStringView mask)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < mask.size()) {
        // am/pm is tested before single letters, so its a, m and p never start runs of their own.
        // Any case matches, such as "AM/PM" or "Am/Pm".
        if (mask.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            tokens.append({Kind::AmPm, 5, mask.mid(i, 5).toString()});
            i += 5;
            continue;
        }
        const QChar c = mask[i].toLower();
        // Letters are grouped regardless of case, so "Mm" is one month token of width 2.
        qsizetype run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == c)
            ++run;
        Kind kind = Kind::Literal;
        switch (c.unicode()) {
        case u'y':
            // Three or more y give the full year, so "yyy" prints the same as "yyyy", while a
            // single "y" prints two digits.
            kind = run >= 3 ? Kind::Year4 : Kind::Year2;
            break;
        case u'm':
            kind = Kind::Month;
            break;
        case u'n':
            kind = Kind::Minute;
            break;
        case u'd':
            kind = Kind::Day;
            break;
        case u'h':
            kind = Kind::Hour;
            break;
        case u's':
            kind = Kind::Second;
            break;
        default:
            break;
        }
        // Characters that are not field letters pass through as literal text, including runs of a
        // repeated one such as "--".
        if (kind == Kind::Literal)
            tokens.append({Kind::Literal, 0, mask.mid(i, run).toString()});
        else
            tokens.append({kind, int(run), {}});
        i += run;
    }
    // "m" and "mm" mean minutes right after an hour or right before seconds.
    int lastField = -1;
    // lastField remembers the previous field token and skips literals, so in "hh:mm" the colon
    // does not hide the hour.
    for (int t = 0; t < tokens.size(); ++t) {
        if (tokens[t].kind == Kind::Literal)
            continue;
        // Three or four m always name the month and never become minutes.
        if (tokens[t].kind == Kind::Month && tokens[t].width <= 2) {
            bool afterHour = lastField >= 0 && tokens[lastField].kind == Kind::Hour;
            bool beforeSecond = false;
            // Only the next field counts. In "mm:ss" the month token becomes minutes, but in
            // "mm/dd ss" it stays a month because the day comes first.
            for (int n = t + 1; n < tokens.size(); ++n) {
                if (tokens[n].kind == Kind::Literal)
                    continue;
                beforeSecond = tokens[n].kind == Kind::Second;
                break;
            }
            if (afterHour || beforeSecond)
                tokens[t].kind = Kind::Minute;
        }
        lastField = t;
    }
    return tokens;
}

QString padded(int value, int width)
{
    // Width 2 or more pads to exactly two digits, so 7 gives "07" for "hh" and also for "hhh",
    // while width 1 gives "7".
    return width >= 2 ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                      : QString::number(value);
}

} // namespace

QString formatDate(const QDateTime &moment, QStringView mask)
{
    const QList<Token> tokens = tokenize(mask);
    bool twelveHour = false;
    // An am/pm anywhere in the mask, even after the hour, makes every hour token twelve-hour.
    for (const Token &t : tokens)
        twelveHour = twelveHour || t.kind == Kind::AmPm;

    const QDate date = moment.date();
    const QTime time = moment.time();
    QString out;
    for (const Token &t : tokens) {
        switch (t.kind) {
        case Kind::Literal:
            out += t.literal;
            break;
        case Kind::Year4:
            // The four-digit year is written without padding.
            out += QString::number(date.year());
            break;
        case Kind::Year2:
            // For example, 2005 % 100 is 5, which is padded to "05".
            out += padded(date.year() % 100, 2);
            break;
        case Kind::Month:
            // QDate months run from 1 to 12, so the minus one indexes monthNames from January.
            if (t.width >= 4)
                out += QLatin1String(monthNames[size_t(date.month() - 1)]);
            else if (t.width == 3)
                out += QLatin1String(monthNames[size_t(date.month() - 1)]).left(3);
            else
                out += padded(date.month(), t.width);
            break;
        case Kind::Minute:
            out += padded(time.minute(), t.width);
            break;
        case Kind::Day:
            // QDate::dayOfWeek is 1 for Monday through 7 for Sunday, which matches the order of
            // dayNames after the minus one.
            if (t.width >= 4)
                out += QLatin1String(dayNames[size_t(date.dayOfWeek() - 1)]);
            else if (t.width == 3)
                out += QLatin1String(dayNames[size_t(date.dayOfWeek() - 1)]).left(3);
            else
                out += padded(date.day(), t.width);
            break;
        case Kind::Hour: {
            int hour = time.hour();
            if (twelveHour) {
                // On the twelve-hour clock, hour 0 becomes 12, 13 becomes 1, and 12 stays 12.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += padded(hour, t.width);
            break;
        }
        case Kind::Second:
            out += padded(time.second(), t.width);
            break;
        case Kind::AmPm: {
            const bool pm = time.hour() >= 12;
            // Only the first letter of the token as written decides the case, so "Am/pm" writes AM
            // or PM.
            const bool upper = t.literal.at(0).isUpper();
            out += upper ? (pm ? u"PM" : u"AM") : (pm ? u"pm" : u"am");
            break;
        }
        }
    }
    return out;
}
