#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// Date and time texts by masks such as "hh:mm:ss am/pm   dddd, mmmm d, yyyy". Tokens: yyyy yy,
// mmmm mmm mm m (month, or minutes right after an hour or right before seconds), dddd ddd dd d,
// hh h, nn n, ss s, am/pm and AM/PM (twelve-hour clock, written in the mask's case). Every other
// character stands for itself. Day and month names are English whatever the locale.
QString formatDate(const QDateTime &moment, QStringView mask);
