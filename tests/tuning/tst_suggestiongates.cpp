// The gates in detail, each on a small recording whose every sample is known: the steady gate
// over its whole window (blips, oscillations, ramps, pauses), fuel cuts told from idles and
// from readings at the sensor's lean end, the limits a pass, the evidence a cell needs.
#include "SuggestionFixture.h"
#include "SuggestionsTest.h"

#include <QtTest>

using namespace SuggestionFixture;

namespace {

// Where the tests look: a cell reached from a warm, steady one, left for another.
const int warmUp = cellOf(2, 2), measured = cellOf(5, 6), after = cellOf(9, 9);

SuggestionOptions noDelay()
{
    SuggestionOptions options;
    options.delayMs = 0;
    return options;
}

} // namespace

void SuggestionsTest::steadyGate_data()
{
    QTest::addColumn<Stretch>("stretch");
    QTest::addColumn<double>("delayMs");
    QTest::addColumn<int>("notSteady"); // of the measured cell's samples
    QTest::addColumn<int>("withoutCell");
    const auto rpm = [](std::function<double(int)> f) {
        return Stretch{Stretch::Good, measured, 80, std::move(f)};
    };
    QTest::newRow("steady") << rpm({}) << 0.0 << 0 << 0;
    // A window of 300 ms holds 7 records at 50 ms: each of the 8 windows that hold a record of
    // the blip is unsteady, though 4 of them begin and end at 3000 RPM.
    QTest::newRow("an RPM blip") << rpm([](int k) { return k == 40 || k == 41 ? 3400 : 3000; })
                                 << 0.0 << 8 << 0;
    QTest::newRow("a throttle blip")
        << Stretch{Stretch::Good, measured, 80, {}, [](int k) { return k == 40 ? 40.0 : 30.0; }}
        << 0.0 << 7 << 0;
    // 200 RPM apart every other record, the same at every window's ends; the first record
    // is only 100 RPM from the warm-up's 3000.
    QTest::newRow("an oscillation")
        << rpm([](int k) { return k % 2 ? 2900 : 3100; }) << 0.0 << 79 << 0;
    QTest::newRow("a drift within the steady rate")
        << rpm([](int k) { return 3000 + 20 * k; }) << 0.0 << 0 << 0;
    // After two seconds without screens: a whole window is needed again, and a ramp of
    // 800 RPM a second is never steady, however far back the record before the pause lies.
    Stretch paused = rpm({});
    paused.pauseBeforeMs = 2000;
    QTest::newRow("steady after a pause") << paused << 0.0 << 6 << 0;
    paused.rpm = [](int k) { return 3000 + 40 * k; };
    QTest::newRow("a ramp after a pause") << paused << 0.0 << 80 << 0;
    // With a delay of two records, the first two samples after the pause have their moment in
    // it: they belong to no cell (as the first two of the recording).
    QTest::newRow("a ramp after a pause, read late") << paused << 100.0 << 80 << 4;
}

void SuggestionsTest::steadyGate()
{
    QFETCH(Stretch, stretch);
    QFETCH(double, delayMs);
    QFETCH(int, notSteady);
    QFETCH(int, withoutCell);
    SuggestionOptions options;
    options.delayMs = delayMs;
    const SuggestionReport report = suggest(
        recording({{Stretch::Good, warmUp}, stretch, {Stretch::Good, after}}, delayMs, 0), options);
    const SuggestionReport::Cell &got = report.cells[size_t(measured)];
    QCOMPARE(got.gated[SuggestionReport::NotSteady], notSteady);
    QCOMPARE(got.samples, stretch.records - notSteady);
    QCOMPARE(got.gatedTotal(), notSteady);
    QCOMPARE(report.withoutCell, withoutCell);
    QCOMPARE(report.gateSummary().contains(QStringLiteral(", %1 in no cell (").arg(withoutCell)),
             withoutCell > 0);
}

void SuggestionsTest::truthfulGates_data()
{
    QTest::addColumn<QList<Stretch>>("stretches");
    QTest::addColumn<double>("idleRpm");
    QTest::addColumn<int>("gate"); // gateCount: none
    QTest::addColumn<int>("gated");
    QTest::addColumn<QString>("reason");
    const auto at = [](double rpm) { return [rpm](int) { return rpm; }; };
    const auto closed = [](int) { return 0.0; };
    QTest::newRow("a lean reading at the sensor's lean end")
        << QList<Stretch>{{Stretch::Good, warmUp},
                          {Stretch::Good, measured, 80, {}, {}, [](int) { return 20.5; }}}
        << 1200.0 << int(SuggestionReport::LeanEnd) << 80
        << "all 80 samples gated: 80 AFR at the sensor's lean end";
    QTest::newRow("a warm idle above the idle limit, the throttle closed")
        << QList<Stretch>{{Stretch::Good, warmUp, 80, at(1250), closed},
                          {Stretch::Good, measured, 80, at(1250), closed}}
        << 1200.0 << int(SuggestionReport::gateCount) << 0 << QString();
    // The overrun: the throttle closed and the RPM falling 800 a second with the injectors
    // on; a fuel cut once the window holds more of the fall than a steady change (240 RPM
    // from the fifth record on), before that steady.
    const QList<Stretch> overrun{
        {Stretch::Good, warmUp, 80, at(6000), closed},
        {Stretch::Good, measured, 80, [](int k) { return 6000 - 40 * k; }, closed}};
    QTest::newRow("an overrun") << overrun << 1200.0 << int(SuggestionReport::FuelCut) << 76
                                << "too few samples (4 of 20) (76 gated: 76 fuel cut)";
    QTest::newRow("an overrun below the idle limit")
        << overrun << 7000.0 << int(SuggestionReport::NotSteady) << 76
        << "too few samples (4 of 20) (76 gated: 76 not steady)";
}

void SuggestionsTest::truthfulGates()
{
    QFETCH(QList<Stretch>, stretches);
    QFETCH(double, idleRpm);
    QFETCH(int, gate);
    QFETCH(int, gated);
    QFETCH(QString, reason);
    SuggestionOptions options = noDelay();
    options.idleRpm = idleRpm;
    const SuggestionReport report = suggest(recording(stretches, 0, 0), options);
    const SuggestionReport::Cell &got = report.cells[size_t(measured)];
    QCOMPARE(got.gatedTotal(), gated);
    if (gate < SuggestionReport::gateCount)
        QCOMPARE(got.gated[size_t(gate)], gated);
    QCOMPARE(got.reason, reason);
    QCOMPARE(got.newValue.has_value(), gated == 0);
}

void SuggestionsTest::limits_data()
{
    QTest::addColumn<int>("old");
    QTest::addColumn<double>("wanted"); // times the old value
    QTest::addColumn<double>("maxChange");
    QTest::addColumn<int>("suggested");
    QTest::addColumn<QString>("reason");
    QTest::newRow("within the limit") << 100 << 1.05 << 15.0 << 105 << QString();
    QTest::newRow("held to +15 %")
        << 100 << 1.3 << 15.0 << 115 << "limited to 15 % a pass (wanted 130)";
    QTest::newRow("held to -15 %")
        << 100 << 0.7 << 15.0 << 85 << "limited to 15 % a pass (wanted 70)";
    QTest::newRow("a cell holding 5 that wants 4") << 5 << 0.8 << 15.0 << 4 << QString();
    QTest::newRow("a cell holding 5 that wants 3")
        << 5 << 0.6 << 15.0 << 4 << "limited to one step a pass (wanted 3)";
    QTest::newRow("a cell holding 5 that wants 6.6")
        << 5 << 1.32 << 15.0 << 6 << "limited to one step a pass (wanted 7)";
    QTest::newRow("a cell holding 5 that wants less than a step")
        << 5 << 0.88 << 15.0 << 5 << "limited to 15 % a pass (wanted 4)";
    QTest::newRow("a cell holding 1 that wants 2") << 1 << 2.0 << 15.0 << 2 << QString();
    QTest::newRow("no change allowed")
        << 5 << 0.6 << 0.0 << 5 << "limited to 0 % a pass (wanted 3)";
    QTest::newRow("near 255") << 250 << 1.1 << 15.0 << 255 << "limited to 255 (wanted 275)";
    QTest::newRow("all the fuel, were it allowed")
        << 2 << 0.2 << 100.0 << 1 << "limited to 1 (wanted 0)";
}

void SuggestionsTest::limits()
{
    QFETCH(int, old);
    QFETCH(double, wanted);
    QFETCH(double, maxChange);
    QFETCH(int, suggested);
    QFETCH(QString, reason);
    QByteArray block = mapBlock();
    block[measured] = char(old);
    SuggestionOptions options = noDelay();
    options.maxChangePct = maxChange;
    // The engine runs at 14 in the cell; the target asks for `wanted` times its fuel.
    const QByteArray csv = recording(
        {{Stretch::Good, warmUp}, {Stretch::Good, measured, 60, {}, {}, [](int) { return 14.0; }}},
        0, 0);
    const SuggestionReport report =
        suggest(csv, options, TargetAfrTable::uniform(14.0 / wanted), block);
    const SuggestionReport::Cell &got = report.cells[size_t(measured)];
    QCOMPARE(got.newValue, suggested);
    QCOMPARE(got.reason, reason);
    QCOMPARE(got.limited, !reason.isEmpty());
}

void SuggestionsTest::enoughEvidence()
{
    // At 50 screens a second a cell's 24 samples cover 0.48 s: too short; 26 are enough.
    const auto run = [](int records) {
        const QByteArray csv = SyntheticRecording::csv(
            {{Stretch::Good, warmUp, 40},
             {Stretch::Good, measured, records},
             {Stretch::Good, after, 40}},
            0, 0, [](int) { return 14.7 * 1.1; }, 20);
        return suggest(csv, noDelay()).cells[size_t(measured)];
    };
    const SuggestionReport::Cell tooShort = run(24), enough = run(26);
    QCOMPARE(tooShort.samples, 24);
    QCOMPARE(tooShort.reason, QStringLiteral("too short (0.48 s of 0.5 s)"));
    QVERIFY(!tooShort.newValue);
    QCOMPARE(enough.seconds, 0.52);
    QCOMPARE(enough.newValue, int(std::lround(enough.oldValue * 1.1)));
    // A pause after the last sample adds nothing to the time the samples cover.
    const QByteArray paused = SyntheticRecording::csv(
        {{Stretch::Good, warmUp, 40},
         {Stretch::Good, measured, 24},
         {Stretch::Good, after, 40, {}, {}, {}, 2000}},
        0, 0, [](int) { return 14.7 * 1.1; }, 20);
    const SuggestionReport::Cell beforeAPause = suggest(paused, noDelay()).cells[size_t(measured)];
    QCOMPARE(beforeAPause.samples, 24);
    QCOMPARE(beforeAPause.reason, QStringLiteral("too short (0.46 s of 0.5 s)"));

    // A quarter of the samples far lean (short of the sensor's end): the median stays with
    // the rest, where the mean would move the value by several steps.
    const auto ratio = [](int k) { return k % 4 == 3 ? 19.0 : 14.7 * 1.1; };
    const SuggestionReport report = suggest(
        recording({{Stretch::Good, warmUp}, {Stretch::Good, measured, 80, {}, {}, ratio}}, 0, 0),
        noDelay());
    const SuggestionReport::Cell &got = report.cells[size_t(measured)];
    const double mean = (3 * 14.7 * 1.1 + 19.0) / 4;
    QCOMPARE(got.samples, 80);
    QVERIFY(std::abs(got.medianAfr - 14.7 * 1.1) < 1e-4);
    QCOMPARE(got.newValue, int(std::lround(got.oldValue * 1.1)));
    QVERIFY(std::abs(got.oldValue * mean / 14.7 - *got.newValue) >= 3);
}
