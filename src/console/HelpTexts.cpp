/*
 * Builds the fixed key-help strings from literal lines joined with CR LF, keeping every blank, tab
 * and trailing space as written. Each function builds its string anew on every call. An empty
 * entry in a list becomes an empty line, and an empty last entry makes the text end with a line
 * break.
 */
#include "HelpTexts.h"

#include <QStringList>

namespace HelpTexts {

namespace {

// Lines joined by CR LF; the last line has no line break of its own.
QString lines(const QStringList &list)
{
    // For {"a", "", "b"} this gives "a\r\n\r\nb", and for {"a", ""} it gives "a\r\n".
    return list.join(QStringLiteral("\r\n"));
}

} // namespace

QString disconnectedHelp()
{
    // The empty entry puts a blank line before the exit key.
    return lines({QStringLiteral("- Function keys -"),
                  QStringLiteral("  (F1) or (Space Bar) - Connect to Quorvanta E.C.U. "),
                  QStringLiteral("  (Ctrl + P)  - Setup Comm Port properties "),
                  QStringLiteral("  (Ctrl + Q)  - Disconnect Quorvanta E.C.U. "), QString(),
                  QStringLiteral("  (Ctrl + F4)  - EXIT Program")});
}

QString noConnection()
{
    // A single line, so there is no line break at all.
    return QStringLiteral("- No CONNECTION to E.C.U. -");
}

QString connectedNavigation()
{
    // There is no empty last entry, so this text ends without a line break.
    return lines(
        {QStringLiteral("- Programmer Navigation Keys -"),
         QStringLiteral("   ARROW KEYS   - Scroll between FUNCTION & REFs points "),
         QStringLiteral("   (P) OR (M)   - Switches between VIEW & PROG modes"),
         QStringLiteral("   (PgUP) & (PgDn)  - Scroll between pages while in PROG mode"),
         QStringLiteral("   (R) - REC Data To LOGGER on/off   (Caps Lock) - Display Keyboard")});
}

QString connectedProgKeys()
{
    // Unlike the other texts, every line of this one ends with its line break.
    return lines(
        {QStringLiteral("- Short Cut PROG Keys -"),
         QStringLiteral("   (SPACE)- Capture current REF point (Del)- Clear current cell"),
         QStringLiteral("   (+) or (>) - Fast PROG Increment  (-) or (<) -  Fast Decrement"),
         QStringLiteral("   (INS)- Insert current Data point for Copying "),
         QStringLiteral("   (C)- COPY Data to Current REFs point (Home)- Main Screen"), QString()});
}

QString quickKeys()
{
    // The indented lines get a leading tab; the section headings and the function-key lines do
    // not.
    const QString tab = QStringLiteral("\t");
    // The last section repeats disconnectedHelp()'s lines as separate literals, so editing one
    // does not change the other. The first section differs from connectedNavigation() in its tabs
    // and in its last line.
    return lines(
        {QStringLiteral("- Programmer Navigation Keys -"),
         tab + QStringLiteral("  ARROW KEYS   - Scroll between FUNCTION & REFs points "),
         tab + QStringLiteral("  (P) OR (M)   - Switches between VIEW & PROG modes"),
         tab + QStringLiteral("  (PgUP) & (PgDn)  - Scroll between pages while in PROG mode"),
         tab + QStringLiteral(
                   "  (R) - REC Data to LOGGER(ON/OFF)    (Caps Lock) - Display AFR(ON/OFF)"),
         QString(),
         QStringLiteral("- Short Cut PROG Keys -"),
         tab + QStringLiteral("  (SHIFT)- Clear Capture points  (Del)- Clear program cell"),
         tab + QStringLiteral("  (+)- Fast PROG Increment  (-)  Fast PROG Decrement"),
         tab + QStringLiteral("  (INS)- Insert Current Data point for Copying "),
         tab + QStringLiteral("  (C)- COPY Data to current REFs point "),
         tab + QStringLiteral("  (HOME)- Main Start up Screen "),
         tab + QStringLiteral("  (F)- Fuel Function    (I)- IGN function "),
         tab + QStringLiteral("  (E)- ECU setup page   (L)- Load Fuel   (G) Show 3D Graph"),
         tab + QStringLiteral("  (T)- Load Fuel Tables (O)- Option page (X)- Aux page"),
         tab + QStringLiteral("  (D)- Data pages       (A)- Accel pumps (S)- Setup page"),
         QString(),
         QStringLiteral("- Function keys -"),
         QStringLiteral("  (F1) or (Space Bar) - Connect to Quorvanta E.C.U. "),
         QStringLiteral("  (Ctrl + P)  - Setup Comm Port properties "),
         QStringLiteral("  (Ctrl + Q)  - Disconnect Quorvanta E.C.U. "),
         QString(),
         QStringLiteral("  (Ctrl + F4)  - EXIT Program")});
}

} // namespace HelpTexts
