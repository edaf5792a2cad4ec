// The display chain of the main window's live data, on the core (no window).
#include "common/TextCodec.h"
#include "common/Wait.h"
#include "support/Screens.h"
#include "support/TerminalFixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Starts the terminal and connects the link before each test, then clears the bytes written so
// far, so only output caused by the test is recorded. p() and chart() are shortcuts to the panel
// and the first strip chart.
struct LiveFixture : TerminalFixture
{
    LiveFixture()
    {
        terminal.start();
        session().connectLink();
        line.clearWritten();
    }
    ControlPanel &p() { return panel(); }
    StripChartModel &chart() { return terminal.strip1(); }
};

} // namespace

class LiveDisplayTest : public QObject
{
    Q_OBJECT
private slots:
    void pagesByLetter_data();
    void pagesByLetter();
    void splitPagesDrawThePreviousTrace();
    void rpmSiteAndTickDiffer();
    void pageWithoutRefTextStaysAsItIs();
    void markersAndSelectedColours();
    void editedValueIsEchoed();
    void liveDataOnLabelsAndDials();
    void onlyChangesAreWritten();
    void nothingShownWhileAnotherWindowIsActive();
    void badPointsFailIntoTheReceiveError_data();
    void badPointsFailIntoTheReceiveError();
    void rpmDialSwitchesTheExtendedLoadLabels();
};

// Each row gives a page letter and its REF text, then the expected first REF value, first site
// label, chart legends 8, 11 and 12, scale top and frame visibility. 'C' matches 'W' in every
// column. An unknown letter keeps the frames of the numbered 'P' page but shows no value. Only 'i'
// and 'd' put a space and a degree sign after the value.
void LiveDisplayTest::pagesByLetter_data()
{
    const QString deg = QString(TextCodec::degreeSign);
    QTest::addColumn<char>("letter");
    QTest::addColumn<QByteArray>("ref");
    QTest::addColumn<QString>("value1");
    QTest::addColumn<QString>("site1");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("top");
    QTest::addColumn<bool>("refsFrame");
    QTest::addColumn<bool>("helpFrame");
    QTest::newRow("i ignition") << 'i' << refText(3, {" 10"}) << QString(" 10 " + deg) << " 500"
                                << "IgnRP MAP"
                                << "RPM" << QString("(Deg" + deg + ")") << 50.0 << true << false;
    QTest::newRow("W temperature")
        << 'W' << refText(3, {"-20"}) << "-20%" << QString("124" + deg + " C") << "WarmU MAP"
        << "Temp"
        << "(Per %)" << 100.0 << true << false;
    QTest::newRow("C like W") << 'C' << refText(3, {"-20"}) << "-20%" << QString("124" + deg + " C")
                              << "WarmU MAP"
                              << "Temp"
                              << "(Per %)" << 100.0 << true << false;
    QTest::newRow("J plain") << 'J' << refText(5, {"05.25"}) << "05.25"
                             << " 500"
                             << "WarmU MAP"
                             << "RPM" << QString("(Deg" + deg + ")") << 360.0 << true << false;
    QTest::newRow("B boost") << 'B' << refText(5, {"01.00"}) << "01.00"
                             << "41psi"
                             << "WarmU MAP"
                             << "AuxINJ"
                             << "(mS)" << 12.5 << true << false;
    QTest::newRow("d TPS") << 'd' << refText(3, {"  5"}) << QString("  5 " + deg) << "00 % "
                           << "WarmUn"
                           << "TPS % " << QString("(Deg" + deg + ")") << 45.0 << true << false;
    QTest::newRow("P numbered wide") << 'P' << refText(6, {"  1234"}) << "  1234"
                                     << "# 1"
                                     << ""
                                     << ""
                                     << "" << 100.0 << true << true;
    QTest::newRow("unknown letter") << 'q' << refText(6, {"  1234"}) << ""
                                    << "# 1"
                                    << ""
                                    << ""
                                    << "" << 100.0 << true << true;
}

void LiveDisplayTest::pagesByLetter()
{
    QFETCH(char, letter);
    QFETCH(QByteArray, ref);
    LiveFixture f;
    // Pages name themselves at positions 5-9; the title comes from there.
    QByteArray name = "WarmU";
    // Only the ignition row expects the title "IgnRP MAP"; every other row writes "WarmU".
    if (letter == 'i')
        name = "IgnRP";
    f.line.feed(dataScreen(letter, {{5, name}}, ref));
    QTEST(f.p().text("REFS_1"), "value1");
    QTEST(f.p().text("points_1"), "site1");
    QTEST(f.chart().legend(8), "title");
    QTEST(f.chart().legend(11), "axis");
    QTEST(f.chart().legend(12), "unit");
    QTEST(f.chart().scaleTop(), "top");
    QTEST(f.p().isVisible("REFs_Frame"), "refsFrame");
    QTEST(f.p().isVisible("Frame1"), "helpFrame");
    // No row shows the table frame, and a single screen leaves no redraw pending.
    QVERIFY(!f.p().isVisible("TABLE_LOAD1"));
    QVERIFY(!f.terminal.live().pageRedrawPending());
}

// After a numbered page, the first split 'T' page has no previous trace. The next 'T' screen moves
// the earlier page into the second trace and its title into legend 10.
void LiveDisplayTest::splitPagesDrawThePreviousTrace()
{
    LiveFixture f;
    f.line.feed(dataScreen('P', {}, refText(6, {"     1"}))); // a numbered page first
    f.line.feed(dataScreen('T', {{5, "Fuel "}}, refText(5, {" 0512", " 1000"})));
    // Five-character REF values gain a point after two digits: " 0512" shows as "05.12".
    QCOMPARE(f.p().text("REFS_1"), QStringLiteral("05.12"));
    QCOMPARE(f.p().text("REFS_2"), QStringLiteral("10.00"));
    QCOMPARE(f.chart().samples(0).size(), 16);
    // valueAt counts points from 1, like the REFS_n labels: point 2 holds 10.0, the value shown in
    // REFS_2.
    QCOMPARE(f.chart().valueAt(0, 2), 10.0);
    QCOMPARE(f.chart().samples(1), QVector<double>(16, 0.0)); // no previous page yet
    QCOMPARE(f.chart().markers().size(), 16);
    QCOMPARE(f.p().text("points_1"), QStringLiteral("28 Hg")); // type A, sensor 0
    QCOMPARE(f.chart().legend(11), QStringLiteral("Load"));

    f.line.feed(dataScreen('T', {{5, "Fuel2"}}, refText(5, {" 0700"})));
    QCOMPARE(f.p().text("REFS_2"), QStringLiteral("07.00"));
    QCOMPARE(f.chart().valueAt(1, 2), 10.0); // the previous page as the second trace
    QCOMPARE(f.chart().legend(10), QStringLiteral("Fuel  MAP"));
    QCOMPARE(f.chart().legend(8), QStringLiteral("Fuel2 MAP"));

    // "Z" shows the table frame; "D" the help frame with the REF labels cleared.
    f.line.feed(dataScreen('z', {}, QByteArray(1280, '0')));
    QVERIFY(f.p().isVisible("TABLE_LOAD1"));
    QVERIFY(!f.p().isVisible("REFs_Frame"));
    f.line.feed(dataScreen('D', {}, "x"));
    QVERIFY(f.p().isVisible("Frame1"));
    QVERIFY(!f.p().isVisible("TABLE_LOAD1"));
    QCOMPARE(f.p().text("REFS_1"), QString());
}

// The flag at 76 selects the RPM range. At that range point 14's site label reads 7000 while the
// chart tick in legend 6 reads 7500, so the two are checked separately.
void LiveDisplayTest::rpmSiteAndTickDiffer()
{
    LiveFixture f;
    f.line.feed(dataScreen('R', {{76, flagByte(12)}, {5, "RPMwo"}}, refText(3, {" 10"})));
    QCOMPARE(f.p().text("points_14"), QStringLiteral("7000"));
    QCOMPARE(f.chart().legend(6), QStringLiteral("7500"));
    QCOMPARE(f.chart().legend(8), QStringLiteral("RPMwot MAP"));
    // With a flag of 0 and a lower-case 'r', point 16's site is 9000 and the title switches to the
    // cruise name.
    f.line.feed(dataScreen('r', {{76, flagByte(0)}, {5, "RPMcr"}}, refText(3, {" 10"})));
    QCOMPARE(f.p().text("points_16"), QStringLiteral("9000"));
    QCOMPARE(f.chart().legend(8), QStringLiteral("RPMcrs MAP"));
}

// A screen without REF text leaves every REF label alone, even one set by hand. A later screen
// with the same REF text as before still writes it out again.
void LiveDisplayTest::pageWithoutRefTextStaysAsItIs()
{
    LiveFixture f;
    f.line.feed(dataScreen('i', {}, refText(3, {" 10"})));
    f.p().setText("REFS_5", "mine");
    f.line.feed(dataScreen('i'));
    QCOMPARE(f.p().text("REFS_5"), QStringLiteral("mine"));
    f.line.feed(dataScreen('i', {}, refText(3, {" 10"}))); // the same REF text redraws
    QCOMPARE(f.p().text("REFS_5"), QString(" 10 ") + TextCodec::degreeSign);
}

void LiveDisplayTest::markersAndSelectedColours()
{
    LiveFixture f;
    // The listener counts selectedPointMoved calls, so the test can see whether a screen moved the
    // cursor.
    struct : LiveDisplayListener
    {
        int handled = 0;
        void selectedPointMoved(int) override { ++handled; }
    } listener;
    int &handled = listener.handled;
    f.terminal.live().setListener(&listener);
    f.line.feed(dataScreen('i', {}, refText(3, {" 10"})));
    // Position 2 is the running point and 69 the selected one; "2" reads as point 3, as in the
    // decoder tests.
    f.line.feed(dataScreen('i', {{2, "2"}, {69, "2"}}));
    QCOMPARE(f.p().text("current_3"), QStringLiteral(">"));
    QCOMPARE(f.p().text("current_4"), QString());
    // The selected REF label is drawn white on blue, and the others blue on white.
    QCOMPARE(f.p().back("REFS_3"), Colors::blue);
    QCOMPARE(f.p().fore("REFS_3"), Colors::white);
    QCOMPARE(f.p().back("REFS_1"), Colors::white);
    QCOMPARE(f.p().fore("REFS_1"), Colors::blue);
    QCOMPARE(f.chart().cursor(), 3);
    const int before = handled;
    // "PG" at 27 with a value at 16 makes this an edit screen. It turns the selected label, LCD_1
    // and the chart background red.
    f.line.feed(dataScreen('i', {{69, "2"}, {27, "PG"}, {16, "   10"}}));
    QCOMPARE(handled, before); // the cursor is already there, the value unchanged
    QCOMPARE(f.p().back("REFS_3"), Colors::red);
    QCOMPARE(f.p().back("LCD_1"), Colors::red);
    QCOMPARE(f.chart().background(), 0xFF0000u);
    // Without "PG", LCD_1 returns to blue.
    f.line.feed(dataScreen('i', {{69, "2"}}));
    QCOMPARE(f.p().back("LCD_1"), Colors::blue);
}

// An edit on selected point 3 writes the value from position 16 into REFS_3 and chart point 3,
// while point 1 keeps 5.12. With no selected point given, the 'i' page echoes into REFS_1, adding
// a degree sign but no space.
void LiveDisplayTest::editedValueIsEchoed()
{
    LiveFixture f;
    f.line.feed(dataScreen('T', {}, refText(5, {" 0512"})));
    f.line.feed(dataScreen('T', {{27, "PG"}, {69, "2"}, {16, "06.40"}}));
    QCOMPARE(f.p().text("REFS_3"), QStringLiteral("06.40"));
    QCOMPARE(f.chart().valueAt(0, 3), 6.4);
    QCOMPARE(f.chart().valueAt(0, 1), 5.12);
    f.line.feed(dataScreen('i', {}, refText(3, {" 10"})));
    f.line.feed(dataScreen('i', {{27, "PG"}, {16, "   12"}}));
    QCOMPARE(f.p().text("REFS_1"), QString("   12") + TextCodec::degreeSign);
}

void LiveDisplayTest::liveDataOnLabelsAndDials()
{
    LiveFixture f;
    // The first screen sets RPM, load, TPS, water and AFR, with a raw zero byte as the error flag.
    // The dial value is RPM in thousands, so 3320 gives 3.32.
    f.line.feed(dataScreen('D', {{40, "35"},
                                 {42, " 12"},
                                 {47, "99"},
                                 {49, " 95"},
                                 {55, "14.7"},
                                 {37, QByteArray(1, '\0')},
                                 {73, flagByte(32)},
                                 {74, flagByte(32)},
                                 {77, flagByte(16 | 2)}}));
    QCOMPARE(f.p().text("RPM_label"), QStringLiteral("3320"));
    QCOMPARE(f.p().get("Car5", ControlPanel::Prop::Value).toDouble(), 3.32);
    QCOMPARE(f.p().get("Car5", ControlPanel::Prop::Caption).toString(), QStringLiteral("3320"));
    QCOMPARE(f.p().get("Car5", ControlPanel::Prop::CaptionMode).toInt(), 2);
    QCOMPARE(f.p().back("Car5"), Colors::red);
    QCOMPARE(f.p().back("Car7"), Colors::red);
    QCOMPARE(f.p().back("Car3"), Colors::darkGrey);
    QCOMPARE(f.p().get("Car3", ControlPanel::Prop::Caption).toString(),
             QString(" 95") + TextCodec::degreeSign + " C");
    QCOMPARE(f.p().text("LOAD_Label"), QStringLiteral(" 12psi"));
    QCOMPARE(f.p().text("TPS_Label"), QStringLiteral("99 %"));
    // A TPS of 99 puts 20 in LED_TPS; the 4 on the next screen puts 1.
    QCOMPARE(f.p().get("LED_TPS", ControlPanel::Prop::Value).toInt(), 20);
    QCOMPARE(f.p().text("Errors_Label"), QStringLiteral("."));
    QCOMPARE(f.p().text("ERROR_Map"), QStringLiteral("OK..."));
    QCOMPARE(f.p().text("FanON_Label"), QStringLiteral("ON"));
    QCOMPARE(f.p().text("ECU_label"), QStringLiteral("A - Inj/2"));
    QCOMPARE(f.p().text("AFR_DISplay"), QStringLiteral("14.7"));
    QCOMPARE(f.terminal.live().values().afrText, QStringLiteral("14.7"));
    QCOMPARE(f.p().get("Car5", ControlPanel::Prop::ScaleTop).toDouble(), 9.0);
    QCOMPARE(f.p().get("Car7", ControlPanel::Prop::ScaleTop).toDouble(), 20.0);
    QVERIFY(f.p().isVisible("Car10"));

    // Type 6 and the flag 3 | 8 at 76 change the dial scales and hide Car10. The error flag with
    // bit 1 now reports the MAP fault.
    f.line.feed(dataScreen('D', {{1, "6"}, {47, " 4"}, {37, flagByte(1)}, {76, flagByte(3 | 8)}}));
    QCOMPARE(f.p().get("LED_TPS", ControlPanel::Prop::Value).toInt(), 1);
    QCOMPARE(f.p().text("Errors_Label"), QStringLiteral("MAP"));
    QCOMPARE(f.p().text("ERROR_Map"), QStringLiteral("Error"));
    QCOMPARE(f.p().get("Car5", ControlPanel::Prop::ScaleTop).toDouble(), 10.0);
    QCOMPARE(f.p().get("Car7", ControlPanel::Prop::LowerMark).toDouble(), 5.0);
    QVERIFY(!f.p().isVisible("Car10"));
    // flagByte(0) gives "Ok", where the raw zero byte of the first screen gave ".".
    f.line.feed(dataScreen('D', {{37, flagByte(0)}}));
    QCOMPARE(f.p().text("Errors_Label"), QStringLiteral("Ok"));
    // Bit 8 at 72 is the TPS-calibration case seen in the decoder test; it zeroes the LED and
    // flags ERROR_TPScal.
    f.line.feed(dataScreen('D', {{72, flagByte(8)}}));
    QCOMPARE(f.p().get("LED_TPS", ControlPanel::Prop::Value).toInt(), 0); // calibrating
    QCOMPARE(f.p().text("ERROR_TPScal"), QStringLiteral("Error"));
}

void LiveDisplayTest::onlyChangesAreWritten()
{
    LiveFixture f;
    f.line.feed(dataScreen('i', {}, refText(3, {" 10"})));
    f.line.feed(dataScreen('i'));
    // Listening starts only after two screens, so the panel has settled; from then on, changed
    // names each control that is written.
    QStringList written;
    connect(&f.p(), &ControlPanel::changed, this,
            [&](ControlPanel::Control *control) { written << control->name; });
    f.line.feed(dataScreen('i'));
    QCOMPARE(written, QStringList({"led2"})); // the receive lamp blinks, nothing else moved
    // Changing only the RPM field writes the RPM label and dial, but not the load label.
    f.line.feed(dataScreen('i', {{40, "36"}}));
    QVERIFY(written.contains("RPM_label"));
    QVERIFY(written.contains("Car5"));
    QVERIFY(!written.contains("LOAD_Label"));
}

void LiveDisplayTest::nothingShownWhileAnotherWindowIsActive()
{
    LiveFixture f;
    f.line.feed(dataScreen('D'));
    QCOMPARE(f.p().text("RPM_label"), QStringLiteral("3320"));
    // While another window is active the values still decode, but no panel control is updated.
    f.terminal.live().setWindowActive(false);
    f.line.feed(dataScreen('D', {{40, "50"}}));
    QCOMPARE(f.terminal.live().values().rpm, 5000);
    QCOMPARE(f.p().text("RPM_label"), QStringLiteral("3320"));
    QCOMPARE(f.p().get("Car5", ControlPanel::Prop::Value).toDouble(), 3.32);
}

void LiveDisplayTest::badPointsFailIntoTheReceiveError_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("value");
    // '@' and '/' lie just outside '0' to '?', so they read as points 17 and 0, outside the range
    // 1 to 16.
    QTest::newRow("running point 17") << 2 << QByteArray("@");
    QTest::newRow("running point 0") << 2 << QByteArray("/");
    QTest::newRow("selected point 0") << 69 << QByteArray("/");
}

void LiveDisplayTest::badPointsFailIntoTheReceiveError()
{
    QFETCH(int, position);
    QFETCH(QByteArray, value);
    LiveFixture f;
    f.line.feed(dataScreen('i', {}, refText(3, {" 10"}))); // REF points shown
    QVERIFY(f.p().isVisible("REFs_Frame"));
    // Two bad screens arrive in one feed, and one error message is expected, not one per screen.
    f.line.feed(dataScreen('i', {{position, value}}) + dataScreen('i', {{position, value}}));
    QVERIFY(!f.receiver().screenReady());
    // The predicate is never true, so this only waits out the 50 ms before the messages are
    // counted.
    waitUntil([] { return false; }, 50);
    QCOMPARE(f.op.messages().size(), 1);
    QCOMPARE(f.op.messages().first().text, QStringLiteral("ON Comm Error # 2"));
    // The error leaves the link connected, and the next good screen is received and shown.
    QVERIFY(f.session().linkConnected());
    f.line.feed(dataScreen('i', {{40, "50"}}));
    QVERIFY(f.receiver().screenReady());
    QCOMPARE(f.p().text("RPM_label"), QStringLiteral("5000"));
}

// Each rpmDialClicked() toggles the extended load scale. When on, Label_refs shows "55psi" and
// point 16 of a type 6 split page reads 55psi. When off, the label clears and the same page's
// point 16 reads 41psi.
void LiveDisplayTest::rpmDialSwitchesTheExtendedLoadLabels()
{
    LiveFixture f;
    LiveDisplay &live = f.terminal.live();
    live.rpmDialClicked();
    QCOMPARE(f.p().text("Label_refs"), QStringLiteral("55psi"));
    QVERIFY(live.loadLabels().extendedScale());
    f.line.feed(dataScreen('T', {{1, "6"}, {76, flagByte(2)}}, refText(5, {" 0100"})));
    QCOMPARE(f.p().text("points_16"), QStringLiteral("55psi"));
    live.rpmDialClicked();
    QCOMPARE(f.p().text("Label_refs"), QString());
    f.line.feed(dataScreen('T', {{1, "6"}, {76, flagByte(2)}}, refText(5, {" 0100"})));
    QCOMPARE(f.p().text("points_16"), QStringLiteral("41psi"));
}

QTEST_GUILESS_MAIN(LiveDisplayTest)
#include "tst_livedisplay.moc"
