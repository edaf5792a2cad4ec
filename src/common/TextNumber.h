#pragma once

#include <QStringView>

// The number a text begins with, read the way every field, list entry and log value of the
// ECU is read: blanks, tabs and line feeds are skipped wherever they stand, an optional sign
// and fraction are taken, and reading stops at the first character that cannot continue the
// number. A text without a number gives 0 ("12.4v" -> 12.4, "-10 Hg" -> -10, "abc" -> 0).
double numberOfText(QStringView text);
// The number of a text as a value a file records: no value (NaN) when the text has no digit
// at all (a sensor not fitted shows blanks), else numberOfText().
double valueOfText(QStringView text);
