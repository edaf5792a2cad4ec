#pragma once

#include <QString>
#include <QStringView>

// Decimal texts of numbers: the shortest text of a value, and the numeric masks used on
// labels, logs and listings ("#0.00", "000", "##000", ...). In a mask "0" is a digit always
// shown, "#" a digit shown only when significant and "." the decimal point; values are rounded
// to the shown decimals with halves away from zero, and integer digits beyond the mask are
// all shown.

// Shortest decimal text with up to 15 significant digits, no exponent, no leading blank:
// 12.5 -> "12.5", 171 -> "171", -0.25 -> "-0.25".
QString shortestText(double value);
// The same appended to a text; nothing for NaN (no value).
void appendShortestText(QString &text, double value);
// The shortest decimal text that reads back as the same float: 14.7f -> "14.7" (where
// shortestText(14.7f) would show the float's binary error).
QString shortestFloatText(float value);

// The value formatted by a numeric mask: formatMask(3.14159, u"#0.00") -> "3.14",
// formatMask(-5, u"00") -> "-05".
QString formatMask(double value, QStringView mask);
