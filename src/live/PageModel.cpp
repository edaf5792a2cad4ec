/*
 * Maps a screen-type letter to a Page through a fixed dispatch table, then turns parts of that
 * Page into display texts. Its Sites member feeds siteLabels and legendsFor, its Scale member
 * feeds scaleFor, and its Format member feeds fieldWidth and fieldLabel. The load set is passed in
 * by the caller, so load pages show whatever labels the caller chose. All functions here are
 * stateless and read only constant tables.
 */
#include "PageModel.h"

#include "common/TextCodec.h"

#include <cstring>

namespace PageModel {

namespace {

// A dispatch row: any of its letters selects its page.
struct Row
{
    const char *letters;
    Page page;
};

// Tested in this order.
const Row dispatch[] = {
    {"i", {Layout::Sites, Sites::Rpm, Scale::DegreesA, Format::Degrees}},
    {"m", {Layout::LoadSites, Sites::Load, Scale::DegreesB, Format::Degrees}},
    {"W", {Layout::Sites, Sites::Temperature, Scale::Percent, Format::Percent}},
    {"Rr", {Layout::Sites, Sites::Rpm, Scale::Percent, Format::Percent}},
    {"CA", {Layout::Sites, Sites::Temperature, Scale::Percent, Format::Percent}},
    {"J", {Layout::Sites, Sites::Rpm, Scale::DegreesC, Format::Plain}},
    {"wa", {Layout::Sites, Sites::Temperature, Scale::DegreesB, Format::Degrees}},
    {"g", {Layout::Sites, Sites::Rpm, Scale::DegreesA, Format::Degrees}},
    {"U", {Layout::Sites, Sites::Temperature, Scale::Milliseconds, Format::Plain}},
    {"B", {Layout::Sites, Sites::BoostA, Scale::Milliseconds, Format::Plain}},
    {"b", {Layout::Sites, Sites::BoostB, Scale::Milliseconds, Format::Plain}},
    {"c", {Layout::LoadSites, Sites::Load, Scale::Percent, Format::Percent}},
    {"d", {Layout::Sites, Sites::Tps, Scale::DegreesB, Format::Degrees}},
    {"POXI", {Layout::Numbered, Sites::Numbered, Scale::None, Format::Wide}},
    {"S", {Layout::Setup, Sites::Numbered, Scale::None, Format::Wide}},
    {"D", {Layout::Data, Sites::None, Scale::None, Format::None}},
    {"M", {Layout::Main, Sites::None, Scale::None, Format::None}},
    {"Tt", {Layout::LoadTable, Sites::Load, Scale::Milliseconds, Format::Split}},
    {"Zz", {Layout::Table, Sites::None, Scale::None, Format::None}},
};

// Appends the same suffix to every literal, for example a degree suffix on each temperature.
QStringList texts(std::initializer_list<const char *> list, const QString &suffix = {})
{
    QStringList out;
    for (const char *t : list)
        out << QLatin1String(t) + suffix;
    return out;
}

// Produces count values first, first + step, ... formatted with format. For example, steps(500,
// 500, 14, "%4d") gives " 500" through "7000".
QStringList steps(int first, int step, int count, const char *format)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::asprintf(format, first + i * step);
    return out;
}

} // namespace

// The first row whose letters contain the letter wins. A null or non-ASCII QChar is excluded
// before strchr, because strchr with 0 finds the terminator (a false match on the first row) and
// char() would truncate larger codes. Unmatched letters get the numbered layout with Format::None,
// so their field width is 0.
Page pageFor(QChar letter)
{
    for (const Row &row : dispatch)
        if (letter.unicode() != 0 && letter.unicode() < 128 &&
            std::strchr(row.letters, char(letter.unicode())))
            return row.page;
    return {Layout::Numbered, Sites::Numbered, Scale::None, Format::None};
}

// Width of one field in a REF text. Format::None gives 0.
int fieldWidth(Format format)
{
    switch (format) {
    case Format::Wide:
        return 6;
    case Format::Split:
    case Format::Plain:
        return 5;
    case Format::Percent:
    case Format::Degrees:
        return 3;
    case Format::None:
        break;
    }
    return 0;
}

// Field n starts at (n - 1) * width. Split drops its first character and inserts a point, so a
// field " 0250" reads "02.50". A width of 0 or a short refText gives an empty or shorter label.
QString fieldLabel(Format format, const QString &refText, int field)
{
    const int width = fieldWidth(format);
    const QString f = refText.mid((field - 1) * width, width);
    switch (format) {
    case Format::Split:
        return f.mid(1, 2) + u'.' + f.mid(3, 2);
    case Format::Percent:
        return f + u'%';
    case Format::Degrees:
        return f + u' ' + TextCodec::degreeSign;
    default:
        return f;
    }
}

QStringList siteLabels(Sites sites, int rpmRange, const QStringList &loadLabels)
{
    const QString degrees = QString(TextCodec::degreeSign) + QStringLiteral(" C");
    switch (sites) {
    case Sites::Rpm:
        switch (rpmRange & 12) {
        case 0:
            return steps(500, 500, 14, "%4d") + texts({"8000", "9000"});
        case 4:
            return steps(500, 500, 8, "%4d") + steps(5000, 1000, 8, "%d");
        case 8:
            return steps(1000, 1000, 4, "%d") + steps(4500, 500, 12, "%d");
        default:
            return steps(500, 500, 16, "%4d");
        }
    case Sites::Load:
        // The load labels are returned as given; their count is the caller's.
        return loadLabels;
    case Sites::Temperature:
        return texts({"124", " 99", " 82", " 68", " 60", " 46", " 38", " 31", " 24", " 18", " 11",
                      " 05", "-01", "-09", "-17", "-25"},
                     degrees);
    case Sites::BoostA:
        return texts({"41psi", "42psi", "43psi", "44psi", "46psi", "47psi", "49psi", "50psi",
                      "52psi", "54psi", "56psi", "57psi", "59psi", "61psi", "63psi", "65psi"});
    case Sites::BoostB:
        return texts({"41psi", "43psi", "46psi", "49psi", "52psi", "56psi", "59psi", "63psi",
                      "67psi", "70psi", "74psi", "78psi", "81psi", "84psi", "87psi", "89psi"});
    case Sites::Tps:
        // 0 to 90 in steps of 6 (0 + 15 * 6 = 90), each as "00 % " style text.
        return steps(0, 6, 16, "%02d %% ");
    case Sites::Numbered:
        return steps(1, 1, 16, "# %d");
    case Sites::None:
        break;
    }
    return {};
}

// Load ticks are every second load label (sites 2, 4, .. 16), read with value(), so a short list
// gives empty ticks. The other sets use fixed eight-tick lists. None and Numbered return empty
// legends.
Legends legendsFor(Sites sites, int rpmRange, const QStringList &loadLabels)
{
    switch (sites) {
    case Sites::Load: {
        QStringList ticks;
        for (int i = 2; i <= 16; i += 2)
            ticks << loadLabels.value(i - 1);
        return {QStringLiteral(" MAP"), QStringLiteral("Load"), ticks};
    }
    case Sites::Temperature:
        return {QStringLiteral(" MAP"), QStringLiteral("Temp"),
                texts({"99", "68", "46", "31", "18", "05", "-09", "-25"},
                      QString(TextCodec::degreeSign) + u'C')};
    case Sites::Rpm: {
        QStringList ticks;
        switch (rpmRange & 12) {
        case 0:
            ticks = texts({"1000", "2000", "3000", "4000", "5000", "6000", "7000", "9000"});
            break;
        case 4:
            ticks = texts({"1000", "2000", "3000", "4000", "6000", "8000", "10000", "12000"});
            break;
        case 8:
            ticks = texts({"2000", "4000", "5000", "6000", "7000", "8000", "9000", "10000"});
            break;
        default:
            ticks = texts({"1000", "2000", "3000", "4000", "5000", "6000", "7500", "8000"});
            break;
        }
        return {QStringLiteral(" MAP"), QStringLiteral("RPM"), ticks};
    }
    case Sites::BoostA:
        return {QStringLiteral(" MAP"), QStringLiteral("AuxINJ"),
                texts({"42", "44", "47", "50", "54", "57", "61", "65"})};
    case Sites::BoostB:
        return {QStringLiteral(" MAP"), QStringLiteral("AuxINJ"),
                texts({"43", "49", "56", "63", "70", "78", "84", "89"})};
    case Sites::Tps:
        return {QStringLiteral("n"), QStringLiteral("TPS % "),
                texts({"06", "18", "30", "42", "54", "66", "78", "90"})};
    default:
        break;
    }
    return {};
}

// The values follow ScaleSet's order: top, bottom, upper, lower. For example, Percent spans -100
// to 100 with marks at 80 and -20. Scale::None gives an empty unit and zeros.
ScaleSet scaleFor(Scale scale)
{
    const QString degrees = QStringLiteral("(Deg") + TextCodec::degreeSign + u')';
    switch (scale) {
    case Scale::Milliseconds:
        return {QStringLiteral("(mS)"), 12.5, 0, 10, 0};
    case Scale::Percent:
        return {QStringLiteral("(Per %)"), 100, -100, 80, -20};
    case Scale::DegreesA:
        return {degrees, 50, 0, 40, 0};
    case Scale::DegreesB:
        return {degrees, 45, -45, 25, -20};
    case Scale::DegreesC:
        return {degrees, 360, 0, 350, 0};
    case Scale::None:
        break;
    }
    return {};
}

// These letter lists are separate from the dispatch table. A letter in neither list, including a
// null QChar, is not echoed.
Echo echoFor(QChar letter)
{
    if (QStringLiteral("imwagd").contains(letter))
        return Echo::Degrees;
    if (QStringLiteral("WCAJRrUBbcTt").contains(letter))
        return Echo::Plain;
    return Echo::None;
}

} // namespace PageModel
