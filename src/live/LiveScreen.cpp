/*
 * Splits one screen string into its programmer header and its data fields, writing both into
 * records the caller keeps from screen to screen. The header is read here by 1-based position; the
 * data fields go to decodeDataFields.
 */
#include "LiveScreen.h"

#include "DataDecoder.h"

void decodeHeader(const QString &screen, ScreenHeader &header)
{
    // Converts a 1-based position to QStringView's 0-based index. mid clamps a range past the end,
    // so a short screen yields a shorter or empty view, and progMode then compares false.
    const auto at = [&screen](int position, int length) {
        return QStringView(screen).mid(position - 1, length);
    };
    const auto character = [&screen](int position) {
        return position <= screen.size() ? screen.at(position - 1) : QChar();
    };
    const auto keep = [](QString &kept, QStringView text) {
        // Keeping the old string when it is equal avoids a new allocation for every repeated
        // header.
        if (kept != text) // most screens repeat their header: no new string then
            kept = text.toString();
    };
    header.screenType = character(4);
    keep(header.line1, at(5, 16));
    keep(header.line2, at(21, 16));
    keep(header.pageName, at(5, 5));
    header.lcdValueFlag = character(15);
    keep(header.lcdValue, at(16, 5));
    header.progMode = at(27, 2) == u"PG";
}

void decodeScreen(const QString &screen, LiveScreen &decoded)
{
    decodeHeader(screen, decoded.header);
    decodeDataFields(screen, decoded.values);
}
