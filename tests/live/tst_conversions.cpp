// The packed-value conversions and the data-field decoder.
#include "live/Conversions.h"
#include "live/DataDecoder.h"
#include "live/LoadLabels.h"

#include <QtTest>

using namespace Conversions;

namespace {

// A screen text of 87 characters plus its end byte, with fields placed by position.
QString screenWith(std::initializer_list<std::pair<int, QString>> fields, int length = 87)
{
    // Positions 37 and 72-77 are flag fields. Each starts as '@' (code 64), which the rows below
    // treat as a flag with no other bits set. The check skips positions beyond a shortened screen.
    QString s(length, u' ');
    for (int p : {37, 72, 73, 74, 75, 76, 77})
        if (p <= length)
            s[p - 1] = u'@';
    // Positions are 1-based, like the screen layout. replace() overwrites exactly text.size()
    // characters, so a field that fits keeps the length and can overwrite an '@' default.
    for (const auto &[position, text] : fields)
        s.replace(position - 1, text.size(), text);
    // The end byte makes the result one character longer than length: 88 by default, or 80 for a
    // length of 79.
    return s + QChar(4);
}

} // namespace

// Each _data slot supplies the rows for the slot of the same name, and QTEST compares a value
// against the fetched column with that name.
class ConversionsTest : public QObject
{
    Q_OBJECT
private slots:
    void twoCharacterFields_data();
    void twoCharacterFields();
    void words_data();
    void words();
    void afrBands_data();
    void afrBands();

    void decodesEveryField();
    void loadUnitsAndRefPointCodes_data();
    void loadUnitsAndRefPointCodes();
    void pulseScaleLagsOneScreen();
    void longFieldsOnlyOnLongScreens();
    void derivedStatusAndAuxWords_data();
    void derivedStatusAndAuxWords();
    void blankTexts();

    void loadLabelSets();
};

void ConversionsTest::twoCharacterFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("thousand");
    QTest::addColumn<QString>("pulse");
    QTest::addColumn<QString>("pulseHalf");
    QTest::addColumn<QString>("pwm");
    // In every row the thousands column is the fixed column times 1000, padded to four digits, and
    // the half-rate pulse is half the fixed value. For example, 12.50 gives 12500 and 6.25.
    QTest::newRow("FF") << "FF"
                        << "255"
                        << "15.95"
                        << "15950"
                        << "12.14"
                        << "7.98"
                        << "99.96";
    QTest::newRow("C8") << "C8"
                        << "200"
                        << "12.50"
                        << "12500"
                        << "9.52"
                        << "6.25"
                        << "78.40";
    QTest::newRow("35") << "35"
                        << "53"
                        << "3.32"
                        << "3320"
                        << "2.52"
                        << "1.66"
                        << "20.78";
    QTest::newRow("A8") << "A8"
                        << "168"
                        << "10.50"
                        << "10500"
                        << "8.00"
                        << "5.25"
                        << "65.86";
    QTest::newRow("10") << "10"
                        << "16"
                        << "1.00"
                        << "1000"
                        << "0.76"
                        << "0.50"
                        << "6.27";
    QTest::newRow("00") << "00"
                        << "0"
                        << "0.00"
                        << "0000"
                        << "0.00"
                        << "0.00"
                        << "0.00";
    QTest::newRow("05") << "05"
                        << "5"
                        << "0.32"
                        << "0320"
                        << "0.24"
                        << "0.16"
                        << "1.96";
    // Only upper-case hex letters count: the lower-case 'a' reads as zero, which leaves just the
    // 8.
    QTest::newRow("lower case") << "a8"
                                << "8"
                                << "0.50"
                                << "0500"
                                << "0.38"
                                << "0.25"
                                << "3.14";
    // Characters that are not hex digits read as zero, so every conversion gives its zero form.
    QTest::newRow("not hex") << "ZZ"
                             << "0"
                             << "0.00"
                             << "0000"
                             << "0.00"
                             << "0.00"
                             << "0.00";
    // A one-character field is read as the high digit with a zero low digit: "7" gives 7 × 16 =
    // 112 and a fixed value of 7.00.
    QTest::newRow("short") << "7"
                           << "112"
                           << "7.00"
                           << "7000"
                           << "5.33"
                           << "3.50"
                           << "43.90";
}

// Every conversion runs on the same field; the flag passed to pulseValue chooses the half-rate
// scale.
void ConversionsTest::twoCharacterFields()
{
    QFETCH(QString, field);
    QTEST(hexByte(field), "hex");
    QTEST(fixedPoint(field), "fixed");
    QTEST(thousands(field), "thousand");
    QTEST(pulseValue(field, false), "pulse");
    QTEST(pulseValue(field, true), "pulseHalf");
    QTEST(pwmValue(field), "pwm");
}

void ConversionsTest::words_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    // Each row checks which single word wins when several bits are set. Both 0 and 64 give ".", so
    // bit 64 alone is no fault. 3 gives RPM over MAP, 48 gives BAT over AIR, and 40 gives WAT over
    // BAT.
    QTest::newRow("no fault") << errorWord(0) << ".";
    QTest::newRow("all fine") << errorWord(64) << ".";
    QTest::newRow("MAP and RPM") << errorWord(3) << "RPM";
    QTest::newRow("air only") << errorWord(16) << "AIR";
    QTest::newRow("air and battery") << errorWord(48) << "BAT";
    QTest::newRow("water beats battery") << errorWord(40) << "WAT";
    // logStatusWord takes two flag values, and these rows fix which of IDLE, DECEL, Maxduty and
    // RPMcut is shown when several are set.
    QTest::newRow("log nothing") << logStatusWord(64, 64) << ".";
    QTest::newRow("log idle") << logStatusWord(8, 0) << "IDLE";
    QTest::newRow("log idle and decel") << logStatusWord(8, 4) << "DECEL";
    QTest::newRow("log maxduty last") << logStatusWord(2 | 16, 32 | 8) << "Maxduty";
    QTest::newRow("log rpm cut") << logStatusWord(16, 8 | 2) << "RPMcut";
}

void ConversionsTest::words()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QCOMPARE(word, expected);
}

// afrBand returns a band number and also rewrites its argument, as the rewritten column shows. The
// leading space and trailing zero go (" 14.70" becomes "14.7"), and text that is not a number
// becomes "0".
void ConversionsTest::afrBands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rewritten");
    QTest::addColumn<int>("band");
    QTest::newRow("stoich") << " 14.70"
                            << "14.7" << 8;
    QTest::newRow("just lean") << "17.01"
                               << "17.01" << 0;
    QTest::newRow("seventeen") << "17"
                               << "17" << 1;
    // Across these rows the band number falls as the ratio rises. Anything up to 10.6, and any
    // non-number, gets 16; 10.61 gets 15, 17 gets 1 and 17.01 gets 0.
    QTest::newRow("not a number") << "abc"
                                  << "0" << 16;
    QTest::newRow("rich as number") << "9.8"
                                    << "9.8" << 16;
    QTest::newRow("boundary 10.6") << "10.6"
                                   << "10.6" << 16;
    QTest::newRow("above 10.6") << "10.61"
                                << "10.61" << 15;
    QTest::newRow("14.8") << "14.8"
                          << "14.8" << 7;
}

void ConversionsTest::afrBands()
{
    QFETCH(QString, text);
    QFETCH(QString, rewritten);
    QFETCH(int, band);
    // afrBand must run before the second compare, because only the call rewrites text.
    QCOMPARE(afrBand(text), band);
    QCOMPARE(text, rewritten);
}

void ConversionsTest::decodesEveryField()
{
    LiveValues v;
    // One screen carries a value in every decoded field, and the checks below trace each position
    // through its conversion.
    decodeDataFields(screenWith({{1, "A"},
                                 {2, "3"},
                                 {3, "5"},
                                 {4, "T"},
                                 {30, "   12  "},
                                 {37, QString(QChar(64 | 1))},
                                 {38, "FF"},
                                 {40, "35"},
                                 {42, " 12"},
                                 {45, "25"},
                                 {47, "42"},
                                 {49, " 85"},
                                 {52, " 30"},
                                 {55, "13.8"},
                                 {59, "DC"},
                                 {61, "10"},
                                 {63, "20"},
                                 {65, "FF"},
                                 {67, "30"},
                                 {69, "2"},
                                 {70, "7"},
                                 {72, QString(QChar(64 | 1))},
                                 {73, QString(QChar(64 | 2))},
                                 {76, QString(QChar(64 | 16 | 5))},
                                 {77, QString(QChar(64 | 2))},
                                 {80, "2B2D0A03"}}),
                     v);
    QCOMPARE(v.ecuType, QStringLiteral("A"));
    // Point and page digits are stored one higher. Running point "3" becomes 4 and page "5"
    // becomes 6, and the same holds for the selected point "2" and page "7" at positions 69 and
    // 70.
    QCOMPARE(v.runningRefPoint, 4);
    QCOMPARE(v.runningPage, 6);
    QCOMPARE(v.lineNumber, 12);
    // The flag at 37 is 64 | 1. errorBits keeps the whole code, 65, and errorText names the MAP
    // fault.
    QCOMPARE(v.errorBits, 65);
    QCOMPARE(v.errorText, QStringLiteral("MAP"));
    QCOMPARE(v.injText, QStringLiteral("12.14sT"));
    // RPM uses the thousands conversion: "35" gives 3320, the same as in the conversions table.
    QCOMPARE(v.rpmText, QStringLiteral("3320"));
    QCOMPARE(v.rpm, 3320);
    QCOMPARE(v.loadText, QStringLiteral(" 12psi"));
    QCOMPARE(v.load, 12);
    QCOMPARE(v.timing, 25);
    QCOMPARE(v.tps, 42);
    QCOMPARE(v.waterText, QStringLiteral(" 85"));
    QCOMPARE(v.water, 85);
    QCOMPARE(v.air, 30);
    QCOMPARE(v.afrText, QStringLiteral("13.8"));
    QCOMPARE(v.afrNumber, QStringLiteral("13.8"));
    QCOMPARE(v.batteryText, QStringLiteral("13.75"));
    // Positions 61, 63 and 67 use the full-rate pulse scale here ("10" gives 0.76, as in the
    // table), while "FF" at 65 uses the PWM scale.
    QCOMPARE(v.auxPortText, QStringLiteral("0.76"));
    QCOMPARE(v.auxInjText, QStringLiteral("1.52"));
    QCOMPARE(v.pwmText, QStringLiteral("99.96"));
    QCOMPARE(v.auxAirText, QStringLiteral("2.29"));
    QCOMPARE(v.selectedRefPoint, 3);
    QCOMPARE(v.refPointText, QStringLiteral("3"));
    QCOMPARE(v.selectedPage, 8);
    QCOMPARE(v.alarmBits, 66);
    QCOMPARE(v.mapSensorType(), 1);
    QCOMPARE(v.rpmRange(), 4);
    // The eight characters from position 80 are four hex pairs read as plain numbers: 2B is 43, 2D
    // is 45, 0A is 10 and 03 is 3.
    QCOMPARE(v.fuelPressText, QStringLiteral("43"));
    QCOMPARE(v.oilText, QStringLiteral("45"));
    QCOMPARE(v.flexText, QStringLiteral("10"));
    QCOMPARE(v.alarmsText, QStringLiteral("3"));
    // The flag at 77 is 64 | 2, which the decoder reports both as fanOn and as the aux word.
    QVERIFY(v.fanOn);
    QCOMPARE(v.auxText, QStringLiteral("Fan ON"));
}

// The sign of the load picks the unit: zero and negative loads read in Hg, positive ones in psi.
// Point and page characters count up from '0': '0' gives 1 and '?' gives 16. '@' would give 17;
// the selected point wraps it to 1, and the page number also becomes 1 but keeps "17" as its text.
void ConversionsTest::loadUnitsAndRefPointCodes_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("refPoint");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("loadText");
    QTest::addColumn<int>("selectedRefPoint");
    QTest::addColumn<QString>("refPointText");
    QTest::addColumn<int>("selectedPage");
    QTest::addColumn<QString>("pageText");
    QTest::newRow("zero load is vacuum") << "  0"
                                         << "0"
                                         << "0"
                                         << "  0 Hg" << 1 << "1" << 1 << "1";
    QTest::newRow("one is boost") << "  1"
                                  << "?"
                                  << "?"
                                  << "  1psi" << 16 << "16" << 16 << "16";
    QTest::newRow("code 64") << "-10"
                             << "@"
                             << "@"
                             << "-10 Hg" << 1 << "1" << 1 << "17";
}

void ConversionsTest::loadUnitsAndRefPointCodes()
{
    QFETCH(QString, load);
    QFETCH(QString, refPoint);
    QFETCH(QString, page);
    LiveValues v;
    // Only three fields are set; the rest keep screenWith's blanks and '@' flags.
    decodeDataFields(screenWith({{42, load}, {69, refPoint}, {70, page}}), v);
    QTEST(v.loadText, "loadText");
    QTEST(v.selectedRefPoint, "selectedRefPoint");
    QTEST(v.refPointText, "refPointText");
    QTEST(v.selectedPage, "selectedPage");
    QTEST(v.pageText, "pageText");
}

void ConversionsTest::pulseScaleLagsOneScreen()
{
    LiveValues v;
    // Bit 32 of the flag at 74 selects the half-rate pulse scale.
    const QString halfRate = QString(QChar(64 | 32));
    // The same LiveValues object is reused across all three decodes, because the scale applied
    // depends on the screen before.
    decodeDataFields(screenWith({{38, "10"}, {61, "10"}, {63, "10"}, {67, "10"}}), v);
    QCOMPARE(v.injText, QStringLiteral("0.76mS"));
    // The screen that sets the half-rate bit still shows the old scale...
    decodeDataFields(screenWith({{38, "10"}, {61, "10"}, {63, "10"}, {67, "10"}, {74, halfRate}}),
                     v);
    QCOMPARE(v.injText, QStringLiteral("0.76mS"));
    QCOMPARE(v.auxPortText, QStringLiteral("0.76"));
    // ...the next one the new.
    decodeDataFields(screenWith({{38, "10"}, {61, "10"}, {63, "10"}, {67, "10"}, {74, halfRate}}),
                     v);
    QCOMPARE(v.injText, QStringLiteral("0.50mS"));
    QCOMPARE(v.auxPortText, QStringLiteral("0.50"));
    QCOMPARE(v.auxInjText, QStringLiteral("0.50"));
    QCOMPARE(v.auxAirText, QStringLiteral("0.50"));
}

void ConversionsTest::longFieldsOnlyOnLongScreens()
{
    LiveValues v;
    // A full-length screen fills fuel pressure and oil first, so the later screens show what is
    // kept.
    decodeDataFields(screenWith({{80, "2B2D0A03"}}), v);
    QCOMPARE(v.oilText, QStringLiteral("45"));
    // 80 characters with the end byte: too short for the fields from 80 on.
    decodeDataFields(screenWith({}, 79), v);
    QCOMPARE(v.fuelPressText, QStringLiteral("43"));
    QCOMPARE(v.oilText, QStringLiteral("45"));
    // Here the fuel-pressure field starts inside the screen and replaces the kept 43. Oil lies
    // past the end and is reset, not kept as it was on the 79-character screen.
    decodeDataFields(screenWith({{80, "1"}}, 80), v);
    QCOMPARE(v.fuelPressText, QStringLiteral("16")); // "1" and the end byte, not a digit
    QCOMPARE(v.oilText, QStringLiteral("0"));        // past the end: nothing
}

// The rows build flags as 64 plus bits. Bit 32 at 76 enables the RPMwot or RPMcrs word, chosen by
// 67 or 66 at 74. Bit 8 at 72 gives IDLE when 77 has bit 32, and TPS calibration otherwise. 77
// alone chooses AuxINP (71) or AuxOUT (68); 71 also holds the 4 bit of 68, but AuxINP wins. A line
// field of " Saving" passes straight through as the status.
void ConversionsTest::derivedStatusAndAuxWords_data()
{
    QTest::addColumn<QString>("lineField");
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("ecuBits");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("tpsCal");
    QTest::addColumn<QString>("aux");
    QTest::newRow("plain") << "   3   " << 64 << 64 << 64 << 64 << "." << false << "";
    QTest::newRow("saving") << " Saving" << 64 << 64 << 64 << 64 << " Saving" << false << "";
    QTest::newRow("wot wins") << "   3   " << 96 << 67 << 64 << 64 << "RPMwot" << false << "";
    QTest::newRow("cruise") << "   3   " << 96 << 66 << 64 << 64 << "RPMcrs" << false << "";
    QTest::newRow("words off") << "   3   " << 64 << 67 << 64 << 64 << "." << false << "";
    QTest::newRow("idle") << "   3   " << 64 << 64 << 72 << 96 << "IDLE" << false << "";
    QTest::newRow("tps cal") << "   3   " << 64 << 64 << 72 << 64 << "TPS_Cal" << true << "";
    QTest::newRow("aux input wins")
        << "   3   " << 64 << 64 << 64 << 71 << "." << false << "AuxINP";
    QTest::newRow("aux out") << "   3   " << 64 << 64 << 64 << 68 << "." << false << "AuxOUT";
}

void ConversionsTest::derivedStatusAndAuxWords()
{
    QFETCH(QString, lineField);
    QFETCH(int, config);
    QFETCH(int, mode);
    QFETCH(int, ecuBits);
    QFETCH(int, outputs);
    LiveValues v;
    // Each flag is written as a single character with that code, replacing the '@' default at its
    // position.
    decodeDataFields(screenWith({{30, lineField},
                                 {72, QString(QChar(ecuBits))},
                                 {74, QString(QChar(mode))},
                                 {76, QString(QChar(config))},
                                 {77, QString(QChar(outputs))}}),
                     v);
    QTEST(v.statusText, "status");
    QTEST(v.tpsCal, "tpsCal");
    QTEST(v.auxText, "aux");
}

void ConversionsTest::blankTexts()
{
    LiveValues v;
    // Decoding first makes these fields non-blank, so the checks see blank() overwrite decoded
    // text with fixed zero patterns and reset the running point.
    decodeDataFields(screenWith({{40, "35"}, {2, "9"}, {55, "13.8"}}), v);
    v.blank();
    QCOMPARE(v.rpmText, QStringLiteral(" 0000"));
    QCOMPARE(v.loadText, QStringLiteral(" 00"));
    QCOMPARE(v.timingText, QStringLiteral("00"));
    QCOMPARE(v.afrText, QStringLiteral("00.00"));
    QCOMPARE(v.batteryText, QStringLiteral("00.00"));
    QCOMPARE(v.lineField, QStringLiteral("00.00"));
    QCOMPARE(v.refPointText, QStringLiteral("0"));
    QCOMPARE(v.runningRefPoint, 0);
}

void ConversionsTest::loadLabelSets()
{
    // Type "A" ignores the throttle case and the extended scale.
    QCOMPARE(LoadLabels::labelsFor(u'A', 3, true, true).value(7), QStringLiteral("17_Hg"));
    // labelsFor takes the screen type, a sensor number and two flags, and returns the list of
    // labels for that combination.
    QCOMPARE(LoadLabels::labelsFor(u'A', 2, false, false),
             LoadLabels::labelsFor(u'A', 2, true, true));
    QCOMPARE(LoadLabels::labelsFor(u'6', 0, true, false).first(), QStringLiteral(" 0 %"));
    QCOMPARE(LoadLabels::labelsFor(u'6', 1, false, false).value(6), QStringLiteral(" 2psi"));
    QCOMPARE(LoadLabels::labelsFor(u'6', 2, false, true).last(), QStringLiteral("55psi"));
    QCOMPARE(LoadLabels::labelsFor(u'6', 2, true, true).first(), QStringLiteral(" 0 %"));
    QCOMPARE(LoadLabels::labelsFor(u'6', 2, false, true).first(), QStringLiteral("20 Hg"));
    QCOMPARE(LoadLabels::labelsFor(u'6', 3, true, false).value(13), QStringLiteral("01psi"));
    // Types A and 4 give 16 labels for all four sensors and every combination of the two flags.
    for (QChar type : {QChar(u'A'), QChar(u'4')})
        for (int sensor = 0; sensor < 4; ++sensor)
            for (bool t : {false, true})
                for (bool e : {false, true})
                    QCOMPARE(LoadLabels::labelsFor(type, sensor, t, e).size(), 16);

    // Chosen once until invalidated, whatever the screen type does meanwhile.
    LoadLabels labels;
    labels.choose(u'6', 0, true);
    // label(1) here equals the first entry of labelsFor(u'6', 0, true, false), so label numbers
    // count from 1.
    QCOMPARE(labels.label(1), QStringLiteral(" 0 %"));
    // A second choose() with a different flag changes nothing while the chosen set is still valid.
    labels.choose(u'6', 0, false);
    QCOMPARE(labels.label(1), QStringLiteral(" 0 %"));
    // Changing the extended scale invalidates the set, so the next choose() picks again and the
    // first label becomes "30 Hg".
    labels.setExtendedScale(true);
    QVERIFY(!labels.valid());
    labels.choose(u'6', 0, false);
    QCOMPARE(labels.label(1), QStringLiteral("30 Hg"));
}

// Runs the tests on a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(ConversionsTest)
#include "tst_conversions.moc"
