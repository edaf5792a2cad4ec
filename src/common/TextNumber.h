#pragma once

#include <QStringView>

#include <string_view>

// The number a text begins with, read the way every field, list entry and log value of the
// ECU is read: blanks, tabs and line feeds are skipped wherever they stand, an optional sign
// and fraction are taken, and reading stops at the first character that cannot continue the
// number. A text without a number gives 0 ("12.4v" -> 12.4, "-10 Hg" -> -10, "abc" -> 0).
double numberOfText(QStringView text);

// The finite number a whole text is, as a file written by a program holds it ("900",
// "-12.345", ".5", "1e-3"): true with the value, or false (value untouched) for anything
// else, blanks and a '+' included, so that a damaged cell is never taken for a number.
// Plain decimals, as nearly every cell is, are read without the general conversion and to
// the same double: files of millions of values are read this way.
bool numberOfWholeText(std::string_view text, double &value);
// The number of a text as a value a file records: no value (NaN) when the text has no digit
// at all (a sensor not fitted shows blanks), else numberOfText().
double valueOfText(QStringView text);
