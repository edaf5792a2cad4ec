#pragma once

#include <QString>
#include <QStringView>

// The packed-value conversions of the ECU's screens and logs. A hex field is two characters,
// high digit first; only "0"-"9" and "A"-"F" are digits, anything else counts as 0 (fraction
// "00"). Outputs are exact texts: logs store them as they are.
namespace Conversions {

// The value 0 to 15 of one hex digit (0 for anything that is not one).
int hexDigitValue(QChar digit);
// The digit's sixteenths as two-digit hundredths, from the ECU's table ("8" -> "50").
QString hexDigitFraction(QChar digit);

// H x 16 + L in decimal: "FF" -> "255", "ZZ" -> "0".
QString hexByte(QStringView field);
// H "." Lf: "C8" -> "12.50" (battery volts).
QString fixedPoint(QStringView field);
// H Lf "0": "35" -> "3320", "A8" -> "10500", "00" -> "0000" (engine speed).
QString thousands(QStringView field);
// An injector time: H.Lf / 2 at half-rate injection, else (H x 16 + L) / 21; "#0.00".
QString pulseValue(QStringView field, bool halfRate);
// A duty cycle: (H x 16 + L) x 392 / 1000, "#0.00".
QString pwmValue(QStringView field);
// The sensor-fault word: "."; AIR, BAT, WAT, TPS, MAP, RPM in that order, the last set wins.
QString errorWord(int faultBits);
// The status word of an ECU-log record from its two flag bytes; the last set bit wins.
QString logStatusWord(int flags1, int flags2);
// Rewrites an air/fuel ratio text as the decimal text of its number and gives its band, 16
// (rich, 10.6 and below) to 0 (lean, above 17).
int afrBand(QString &afrText);

} // namespace Conversions
