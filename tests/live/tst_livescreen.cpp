// The live screen as typed state, without a window: what one screen decodes to, and what the
// display chain makes of a run of screens (the mode, the page, the cells, the values, the
// parts shown, the display's tones, the keypad, the table's marks).
#include "common/TextCodec.h"
#include "live/LiveScreen.h"
#include "support/Screens.h"
#include "support/TerminalFixture.h"

#include <QtTest>

namespace {

// A screen with every channel's field holding a value, then `fields` (a screen without a REF
// text: position p is byte p of the framed screen).
QByteArray engineScreen(char letter, Fields fields = {})
{
    QByteArray framed = dataScreen(letter);
    for (const Fields &set : {Fields{{38, "20"},
                                     {42, " 12"},
                                     {45, "18"},
                                     {47, "45"},
                                     {49, " 85"},
                                     {52, " 30"},
                                     {59, "C8"},
                                     {63, "15"}},
                              fields})
        for (const auto &[position, value] : set)
            framed.replace(position, value.size(), value);
    return framed;
}

// The text a screen's receiver keeps: without its start byte and its REF text.
QString screenText(const QByteArray &framed)
{
    QByteArray text = framed.mid(1);
    const qsizetype refStart = text.indexOf('\x02');
    if (refStart >= 0)
        text.remove(refStart, text.indexOf('\x03') - refStart + 1);
    return QString::fromLatin1(text);
}

struct Live : TerminalFixture
{
    Live()
    {
        terminal.start();
        session().connectLink();
        session().statusTimer().stop(); // the test drives time itself
        terminal.live().setWindowActive(true);
    }
    LiveDisplay &live() { return terminal.live(); }
};

} // namespace

class LiveScreenTest : public QObject
{
    Q_OBJECT
private slots:
    void screensDecodeToTypedState_data();
    void screensDecodeToTypedState();
    void modeTonesFollowTheScreens();
    void pageAndPartsByLetter_data();
    void pageAndPartsByLetter();
    void keypadAndTableMarksAreState();
};

void LiveScreenTest::screensDecodeToTypedState_data()
{
    QTest::addColumn<QByteArray>("screen");
    QTest::addColumn<QChar>("page");
    QTest::addColumn<bool>("prog");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<int>("runningRpm");
    QTest::addColumn<int>("runningLoad");
    QTest::addColumn<int>("selectedRpm");
    QTest::addColumn<int>("selectedLoad");
    QTest::addColumn<QChar>("flag");
    QTest::addColumn<QString>("lcdValue");
    QTest::addColumn<int>("rpm");
    QTest::addColumn<QString>("loadText");
    QTest::addColumn<double>("aux1");

    // clang-format off
    QTest::newRow("VIEW fuel page") << engineScreen('T', {{5, "Fuel  p01  05.25"}})
        << QChar('T') << false << "Fuel  p01  05.25" << 6 << 4 << 1 << 1 << QChar(' ')
        << "05.25" << 3320 << " 12psi" << 1.0;
    QTest::newRow("PROG, cells moved, vacuum") << engineScreen('i', {{27, "PG"}, {2, siteCode(9)},
        {3, siteCode(12)}, {69, siteCode(3)}, {70, siteCode(7)}, {42, "-10"}, {63, "10"}})
        << QChar('i') << true << QString(16, u' ') << 12 << 9 << 7 << 3 << QChar(' ')
        << "     " << 3320 << "-10 Hg" << 0.76;
    QTest::newRow("a cell without a value") << engineScreen('z', {{15, "=12.34"}, {40, "A8"}})
        << QChar('z') << false << "          =12.34" << 6 << 4 << 1 << 1 << QChar('=')
        << "12.34" << 10500 << " 12psi" << 1.0;
    QTest::newRow("selected beyond 16 is 1") << engineScreen('T', {{69, "@"}, {70, "@"}})
        << QChar('T') << false << QString(16, u' ') << 6 << 4 << 1 << 1 << QChar(' ')
        << "     " << 3320 << " 12psi" << 1.0;
    // clang-format on
}

void LiveScreenTest::screensDecodeToTypedState()
{
    QFETCH(QByteArray, screen);
    LiveScreen decoded;
    decodeScreen(screenText(screen), decoded);
    const ScreenHeader &h = decoded.header;
    const LiveValues &v = decoded.values;
    QTEST(h.screenType, "page");
    QTEST(h.progMode, "prog");
    QTEST(h.line1, "line1");
    QTEST(h.lcdValueFlag, "flag");
    QTEST(h.lcdValue, "lcdValue");
    QFETCH(int, runningRpm);
    QFETCH(int, runningLoad);
    QFETCH(int, selectedRpm);
    QFETCH(int, selectedLoad);
    QCOMPARE(v.runningCell(), (MapCell{runningRpm, runningLoad}));
    QCOMPARE(v.selectedCell(), (MapCell{selectedRpm, selectedLoad}));
    QTEST(v.rpm, "rpm");
    QTEST(v.loadText, "loadText");
    QTEST(Channels::liveValue(Channels::Id::Aux1, v), "aux1");
    // Every channel has its value from the one decode (a field without digits has none).
    for (const Channels::Channel &channel : Channels::all())
        QVERIFY2(!std::isnan(channel.live(v)), channel.column);
}

void LiveScreenTest::modeTonesFollowTheScreens()
{
    Live f;
    using Tone = ProgrammerDisplay::Tone;
    const ProgrammerDisplay &display = f.terminal.display();
    QCOMPARE(display.line1Tone(), Tone::View); // the connected layout
    f.line.feed(dataScreen('i', {{27, "PG"}}, refText(3, {" 10"})));
    f.line.feed(dataScreen('i', {{27, "PG"}}, refText(3, {" 10"})));
    QCOMPARE(display.line1Tone(), Tone::Prog);
    QCOMPARE(display.tableTone(), Tone::Prog);
    QVERIFY(f.live().progMode());
    QCOMPARE(f.live().selectedPoint(), 1);
    QCOMPARE(f.terminal.strip1().background(), 0xFF0000u);
    f.line.feed(dataScreen('i'));
    QCOMPARE(display.line1Tone(), Tone::View);
    QCOMPARE(display.tableTone(), Tone::View);
    // The ECU's busy word turns the first line red; the next VIEW screen turns it blue again.
    f.line.feed(dataScreen('i', {{30, " Saving"}}));
    f.session().statusTick();
    QCOMPARE(display.line1(), QStringLiteral("Saving Program.."));
    QCOMPARE(display.line1Tone(), Tone::Busy);
    f.line.feed(dataScreen('i'));
    QCOMPARE(display.line1Tone(), Tone::View);
    // While the quick data log runs, the display alternates with every screen.
    f.terminal.toggleQuickLog();
    f.line.feed(dataScreen('i'));
    QCOMPARE(display.line1Tone(), Tone::Prog);
    f.line.feed(dataScreen('i'));
    QCOMPARE(display.line1Tone(), Tone::View);
    QCOMPARE(f.terminal.quickLog().count(), 2);
    f.session().disconnectLink();
    QCOMPARE(display.line1Tone(), Tone::Off);
    QCOMPARE(display.line1(), QStringLiteral("NO CONNECTION"));
}

void LiveScreenTest::pageAndPartsByLetter_data()
{
    const QString degree(TextCodec::degreeSign);
    QTest::addColumn<char>("letter");
    QTest::addColumn<QByteArray>("ref");
    QTest::addColumn<bool>("refPoints");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("value1");
    QTest::addColumn<QString>("site1");
    // clang-format off
    QTest::newRow("T fuel") << 'T' << refText(5, {" 0512"}) << true << true << false << "05.12"
                            << "28 Hg";
    QTest::newRow("i ignition") << 'i' << refText(3, {" 10"}) << true << false << false
                                << QString(" 10 " + degree) << " 500";
    QTest::newRow("P numbered") << 'P' << refText(6, {" 0512 "}) << true << true << false
                                << " 0512 " << "# 1";
    QTest::newRow("D data") << 'D' << refText(5, {" 0512"}) << false << true << false << ""
                            << "";
    QTest::newRow("z table") << 'z' << refText(5, {" 0512"}) << false << true << true << ""
                             << "";
    // clang-format on
}

void LiveScreenTest::pageAndPartsByLetter()
{
    QFETCH(char, letter);
    QFETCH(QByteArray, ref);
    Live f;
    // The second screen finds the REF points shown by the first and marks its points.
    f.line.feed(dataScreen(letter, {}, ref));
    f.line.feed(dataScreen(letter, {}, ref));
    using Part = MainLayout::Part;
    const MainLayout &layout = f.terminal.layout();
    QTEST(layout.shown(Part::RefPoints), "refPoints");
    QTEST(layout.shown(Part::Help), "help");
    QTEST(layout.shown(Part::Table), "table");
    QVERIFY(!f.live().pageRedrawPending());
    QTEST(f.live().refValue(1), "value1");
    QFETCH(QString, site1);
    if (!site1.isEmpty())
        QCOMPARE(f.live().refSite(1), site1);
    QCOMPARE(f.live().runningMarker(), layout.shown(Part::RefPoints) ? 4 : 0);
    QCOMPARE(f.live().selectedPoint(), layout.shown(Part::RefPoints) ? 1 : 0);
}

void LiveScreenTest::keypadAndTableMarksAreState()
{
    Live f;
    using Shape = KeyMap::Shape;
    using State = KeyController::ShapeState;
    KeyController &keys = f.terminal.keys();
    keys.keyDown(38);
    QCOMPARE(keys.shape(Shape::Up), State::Pressed);
    keys.keyUp(38);
    QCOMPARE(keys.shape(Shape::Up), State::Idle);
    QCOMPARE(keys.shape(Shape::Prog), State::Idle);
    f.session().disconnectLink();
    QCOMPARE(keys.shape(Shape::Up), State::Off);
    QCOMPARE(keys.shape(Shape::Prog), State::Idle); // only the arrows go dark

    // The table's marks follow the running and the selected cell.
    f.session().connectLink();
    f.terminal.table().loader().setTimeoutMs(0);
    f.terminal.table().open(); // no block comes: the grid stays as it was, and shows
    f.line.feed(dataScreen('T', {{2, siteCode(5)}, {3, siteCode(7)}}));
    const TableView &table = f.terminal.table();
    QCOMPARE(table.cellMark({7, 5}), TableView::Mark::Running);
    QCOMPARE(table.cellMark({1, 1}), TableView::Mark::Selected);
    f.line.feed(dataScreen('T', {{2, siteCode(1)}, {3, siteCode(1)}}));
    QCOMPARE(table.cellMark({1, 1}), TableView::Mark::Both);
    QCOMPARE(table.cellMark({7, 5}), TableView::Mark::Plain);
    QCOMPARE(f.panel().back(QStringLiteral("RPM1_1")), TableView::bothColour);
}

QTEST_GUILESS_MAIN(LiveScreenTest)
#include "tst_livescreen.moc"
