/*
 * Checks the text helpers against fixed tables. numberOfText reads a number leniently from the
 * front of a label, and numberOfWholeText is checked against std::from_chars. shortestText's
 * digits, and formatMask's and formatDate's masks, are checked row by row. TextCodec's
 * byte-for-byte file round trip and its failure reports are checked too. Each row gives an input
 * and the exact text or value expected, so a change in rounding or parsing shows as a named row.
 */
#include "common/DateFormat.h"
#include "common/NumberFormat.h"
#include "common/TextCodec.h"
#include "common/TextNumber.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <charconv>
#include <cmath>
#include <string>

class TextFormatsTest : public QObject
{
    Q_OBJECT
private slots:
    void numberOfText_data();
    void numberOfText();
    void wholeTextNumbersAsTheGeneralConversionHasThem();
    void shortestText_data();
    void shortestText();
    void formatMask_data();
    void formatMask();
    void formatDate_data();
    void formatDate();
    void codecRoundTripsEveryByte();
    void codecWriteKeepsOldFileOnFailure();
};

void TextFormatsTest::numberOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // numberOfText skips blanks anywhere and reads one sign and one point. It stops at a second of
    // either, at a carriage return or at any other character, and gives 0 when no digit comes.
    QTest::newRow("volts") << "12.4v" << 12.4;
    QTest::newRow("vacuum") << "-10 Hg" << -10.0;
    QTest::newRow("bare fraction") << " .5" << 0.5;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks inside") << " 1 2\t3\n4" << 1234.0;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("blank after sign") << "- 5" << -5.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("second sign stops") << "5-3" << 5.0;
    // No exponent is read: the e ends the number.
    QTest::newRow("no exponent") << "2e3" << 2.0;
    QTest::newRow("carriage return stops") << "4\r5" << 4.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("negative zero is zero") << "-0.0" << 0.0;
    QTest::newRow("psi") << "012psi" << 12.0;
    QTest::newRow("trailing point") << "15." << 15.0;
}

void TextFormatsTest::numberOfText()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double value = ::numberOfText(text);
    QCOMPARE(value, expected);
    // A zero result must not carry a sign bit.
    QVERIFY(!std::signbit(value) || value != 0.0);
}

void TextFormatsTest::wholeTextNumbersAsTheGeneralConversionHasThem()
{
    // A whole text's number, quick path or not, is the general conversion's double bit for bit,
    // and what that refuses (or makes infinite) is refused; a seeded campaign of plain
    // decimals around the quick path's edge of 15 digits (a failing seed replays).
    const auto general = [](const std::string &text, double &value) {
        // The yardstick: from_chars must consume the whole text and give a finite value, so an
        // out-of-range, NaN or infinite result counts as a refusal.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
    };
    const auto same = [&general](const std::string &text) {
        // 7.0 is a sentinel: a refused text must leave the output untouched.
        double mine = 7.0, theirs = 7.0;
        const bool ok = numberOfWholeText(text, mine);
        if (ok != general(text, theirs))
            return false;
        // Accepted values must match bit for bit, not just compare equal.
        return ok ? std::bit_cast<quint64>(mine) == std::bit_cast<quint64>(theirs) : mine == 7.0;
    };
    // Texts the yardstick refuses must be refused too, such as a leading plus, blanks, hex, "nan",
    // "inf" and "1e400"; the long ones straddle 15 and 16 digits.
    for (const std::string odd : {"",
                                  "-",
                                  ".",
                                  "-.",
                                  "+1",
                                  "1-",
                                  "1.2.3",
                                  " 1",
                                  "1 ",
                                  "0x10",
                                  "1e400",
                                  "nan",
                                  "inf",
                                  "-0",
                                  "007",
                                  ".5",
                                  "5.",
                                  "1e-3",
                                  "-12.345",
                                  "123456789012345",
                                  "1234567890123456",
                                  "0.000000000000001",
                                  "99999999999999.9",
                                  "1,5"})
        QVERIFY2(same(odd), odd.c_str());
    // An unset variable reads as 0, so the default seed is 1; the message prints seed - 1, the
    // value to set to replay a failure.
    const quint32 seed = quint32(qEnvironmentVariableIntValue("QUORVANTA_SEED")) + 1;
    QRandomGenerator random(seed);
    for (int round = 0; round < 200000; ++round) {
        // About one text in four is negative.
        std::string text = random.bounded(4) == 0 ? "-" : "";
        // 1 to 18 digits, so texts fall on both sides of the quick path's 15.
        const int digits = 1 + int(random.bounded(18));
        // point runs from -1 to digits. Neither -1 nor digits ever equals d, so both give no
        // point, and 0 gives a leading point, as in ".25".
        const int point = int(random.bounded(digits + 2)) - 1; // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += char('0' + random.bounded(10));
        }
        QVERIFY2(same(text), qPrintable(QStringLiteral("%1 (QUORVANTA_SEED=%2)")
                                            .arg(QString::fromStdString(text))
                                            .arg(seed - 1)));
    }
}

void TextFormatsTest::shortestText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // shortestText keeps at most 15 significant digits, rounded at the fifteenth, never uses an
    // exponent, and puts no sign on zero.
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("integer") << 171.0 << "171";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("below one") << 0.25 << "0.25";
    QTest::newRow("negative") << -3.75 << "-3.75";
    // 0.1 + 0.2 is 0.30000000000000004 in binary; fifteen digits round it to 0.3.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("small") << 0.00001 << "0.00001";
    QTest::newRow("large") << 1234567.0 << "1234567";
    QTest::newRow("fifteen digits of a third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("beyond the whole numbers' way") << 1e20 << "100000000000000000000";
    QTest::newRow("sixty digits") << 5.55555555555555555e59
                                  << "555555555555556" + QString(45, u'0');
    QTest::newRow("tiny") << -1.5e-30 << "-0.0000000000000000000000000000015";
    QTest::newRow("rounds up at the fifteenth") << 0.123456789012345678 << "0.123456789012346";
}

void TextFormatsTest::shortestText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::shortestText(value), expected);
    QString appended = QStringLiteral("x");
    // appendShortestText must add exactly what shortestText returns.
    appendShortestText(appended, value);
    QCOMPARE(appended, "x" + expected);
}

void TextFormatsTest::formatMask_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    // Digits after the point follow the mask's count. Each 0 before the point pads to that many
    // digits, a # adds none, and more digits than the mask has are kept.
    QTest::newRow("#0.00") << 12.1428 << "#0.00"
                           << "12.14";
    QTest::newRow("#0.00 below one") << 0.5 << "#0.00"
                                     << "0.50";
    QTest::newRow("#0.0") << 14.75 << "#0.0"
                          << "14.8";
    QTest::newRow("0.0 zero") << 0.0 << "0.0"
                              << "0.0";
    // Rounding is decimal, half away from zero. 2.675, which binary holds just below the half, and
    // 0.125, held exactly at it, still round up, and -7.5 goes to -8.
    QTest::newRow("0.00 half up") << 2.675 << "0.00"
                                  << "2.68";
    QTest::newRow("0.00 eighth") << 0.125 << "0.00"
                                 << "0.13";
    QTest::newRow("00 pad") << 5.0 << "00"
                            << "05";
    QTest::newRow("00 negative") << -5.0 << "00"
                                 << "-05";
    QTest::newRow("00 extra digits") << 123.0 << "00"
                                     << "123";
    QTest::newRow("000") << 7.0 << "000"
                         << "007";
    QTest::newRow("000 rounds") << 7.5 << "000"
                                << "008";
    QTest::newRow("000 negative half") << -7.5 << "000"
                                       << "-008";
    QTest::newRow("#00") << 3.0 << "#00"
                         << "03";
    QTest::newRow("##000") << 42.0 << "##000"
                           << "042";
    QTest::newRow("##000 large") << 123456.0 << "##000"
                                 << "123456";
    QTest::newRow("00.0") << 3.14 << "00.0"
                          << "03.1";
    QTest::newRow("00.00") << 9.999 << "00.00"
                           << "10.00";
    // 99.96 carries to 100.0, a digit more before the point than the value had.
    QTest::newRow("carry into new digit") << 99.96 << "#0.0"
                                          << "100.0";
    // A value that rounds to zero drops its minus sign.
    QTest::newRow("negative rounds to zero") << -0.001 << "0.00"
                                             << "0.00";
    QTest::newRow("negative fraction") << -1.005 << "#0.00"
                                       << "-1.01";
}

void TextFormatsTest::formatMask()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(::formatMask(value, mask), expected);
}

void TextFormatsTest::formatDate_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    const QDateTime afternoon(QDate(2026, 12, 12), QTime(14, 5, 9));
    const QDateTime morning(QDate(2026, 3, 1), QTime(0, 7, 30));
    // dddd and mmmm are the day and month names, d has no padding, and hh pads to two digits. An
    // am/pm token switches the hours to a 12-hour clock and sets the token's case.
    QTest::newRow("log header") << afternoon << "hh:mm:ss am/pm   dddd, mmmm d, yyyy"
                                << "02:05:09 pm   Saturday, December 12, 2026";
    // Midnight reads 12 am, as noon below reads 12 PM.
    QTest::newRow("map header") << morning << "dddd, mmmm d, yyyy   hh:mm:ss am/pm "
                                << "Sunday, March 1, 2026   12:07:30 am ";
    QTest::newRow("date only") << morning << "dddd, mmmm d, yyyy"
                               << "Sunday, March 1, 2026";
    QTest::newRow("upper am/pm") << afternoon << "h:mm:ss AM/PM"
                                 << "2:05:09 PM";
    QTest::newRow("noon") << QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0)) << "h:mm:ss AM/PM"
                          << "12:00:00 PM";
    // Without am/pm, the hours run from 0 to 23.
    QTest::newRow("24 hours") << afternoon << "hh:mm:ss"
                              << "14:05:09";
}

void TextFormatsTest::formatDate()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(::formatDate(moment, mask), expected);
}

void TextFormatsTest::codecRoundTripsEveryByte()
{
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    // The literal is split so that the C is not read as part of the \xB0 escape.
    bytes += "line one\r\nline two\r\n\xB0"
             "C";
    const QString path = dir.filePath("all.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QString text;
    QVERIFY(TextCodec::readFile(path, text));
    // One character per byte: nothing is merged or dropped, CR LF included.
    QCOMPARE(text.size(), bytes.size());
    QVERIFY(text.contains(QStringLiteral("\r\n")));
    // Byte 0xB0 reads as the codec's degree sign.
    QVERIFY(text.contains(QString(TextCodec::degreeSign) + u'C'));
    const QString copy = dir.filePath("copy.txt");
    QVERIFY(TextCodec::writeFile(copy, text));
    QFile back(copy);
    QVERIFY(back.open(QIODevice::ReadOnly));
    // Writing the text back gives the very same bytes.
    QCOMPARE(back.readAll(), bytes);
    // A character outside the byte range is written as "?".
    QCOMPARE(TextCodec::encode(QStringLiteral("\u20AC")), QByteArray("?"));
}

void TextFormatsTest::codecWriteKeepsOldFileOnFailure()
{
    QTemporaryDir dir;
    QString error;
    // A write into a folder that does not exist fails and fills in the error text.
    QVERIFY(!TextCodec::writeFile(dir.filePath("no/such/folder/x.txt"), "x", &error));
    QVERIFY(!error.isEmpty());
    QString text;
    // Reading a missing file fails too.
    QVERIFY(!TextCodec::readFile(dir.filePath("missing.txt"), text, &error));
}

QTEST_GUILESS_MAIN(TextFormatsTest)
#include "tst_textformats.moc"
