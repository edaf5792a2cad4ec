#pragma once

#include <QFont>
#include <QString>

class Operator;

// Prints a text as a listing: the printer dialog (cancelled: a beep and nothing printed), one
// empty line, then the text in the given font. False when nothing was printed.
bool printText(Operator &op, const QString &text, const QFont &font);
