// The virtual ECU's engine without a line: the ratio it reports follows map block 1 against
// its own need table, after the transport delay; a burn shows at once; a closed throttle above
// idle cuts the fuel; a need table loads from a file.
#include "EcuModel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The model with the engine held at a point and warm.
struct HeldEngine
{
    sim::EcuModel ecu{sim::Options{}};
    double now = 0;

    explicit HeldEngine(int rpm = 2500, int load = -8, int tps = 18)
    {
        hold(rpm, load, tps);
        ecu.command("water 85", now);
    }
    void hold(int rpm, int load, int tps)
    {
        ecu.command("rpm " + std::to_string(rpm), now);
        ecu.command("load " + std::to_string(load), now);
        ecu.command("tps " + std::to_string(tps), now);
    }
    // The screen after `seconds` more, one screen each 50 ms on the way.
    std::string run(double seconds)
    {
        std::string text;
        for (const double end = now + seconds; now < end - 1e-9;) {
            now += 0.05;
            text = ecu.screenText(now);
        }
        return text;
    }
    static double afr(const std::string &screen) { return std::stod(screen.substr(54, 4)); }
    static int injector(const std::string &screen)
    {
        return std::stoi(screen.substr(37, 2), nullptr, 16);
    }
    // The running cell's RPM and load sites (1..16), from positions 3 and 2.
    static std::pair<int, int> cell(const std::string &screen)
    {
        return {screen[2] - 47, screen[1] - 47};
    }
    double expectedAfr(const std::string &screen)
    {
        const auto [rpmSite, loadSite] = cell(screen);
        return 14.7 * ecu.engine().need(rpmSite, loadSite) /
               ecu.mapMemory()[size_t((rpmSite - 1) * 16 + loadSite - 1)];
    }
    // A burn of block 1 through the transfer protocol, as the terminal sends it.
    void burnBlock1(const std::vector<uint8_t> &values)
    {
        ecu.receive(253, now);
        ecu.receive(241, now);
        for (const uint8_t v : values)
            ecu.receive(v, now);
        ecu.receive(252, now);
    }
    double mean(double seconds)
    {
        double sum = 0;
        int n = 0;
        for (const double end = now + seconds; now < end - 1e-9; ++n) {
            now += 0.05;
            sum += afr(ecu.screenText(now));
        }
        return sum / n;
    }
};

} // namespace

class VirtualEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void needTableDiffersFromTheMap();
    void ratioFollowsTheMapAndABurnShowsAtOnce();
    void transportDelay();
    void fuelCutOnAClosedThrottle();
    void needFromAFile();
};

void VirtualEngineTest::needTableDiffersFromTheMap()
{
    sim::EcuModel ecu{sim::Options{}};
    int lean = 0, rich = 0;
    for (int r = 1; r <= 16; ++r)
        for (int l = 1; l <= 16; ++l) {
            const double ratio =
                ecu.engine().need(r, l) / ecu.mapMemory()[size_t((r - 1) * 16 + l - 1)];
            QVERIFY(ratio >= 0.8 - 1e-9 && ratio <= 1.2 + 1e-9);
            lean += ratio > 1.1;
            rich += ratio < 0.9;
        }
    QVERIFY(lean > 20);
    QVERIFY(rich > 20);
}

void VirtualEngineTest::ratioFollowsTheMapAndABurnShowsAtOnce()
{
    HeldEngine engine;
    const std::string screen = engine.run(1);
    const auto [rpmSite, loadSite] = HeldEngine::cell(screen);
    QCOMPARE(rpmSite, 5);
    QCOMPARE(loadSite, 7);
    std::vector<uint8_t> block(engine.ecu.mapMemory().begin(),
                               engine.ecu.mapMemory().begin() + 256);
    const int at = (rpmSite - 1) * 16 + loadSite - 1;
    const double need = engine.ecu.engine().need(rpmSite, loadSite);
    QVERIFY(std::abs(engine.mean(2) - 14.7 * need / block[size_t(at)]) < 0.05);

    // The cell burned to what the engine needs: 14.7 from the next screen on.
    block[size_t(at)] = uint8_t(std::lround(need));
    engine.burnBlock1(block);
    QCOMPARE(engine.ecu.mapMemory()[size_t(at)], block[size_t(at)]);
    QVERIFY(std::abs(HeldEngine::afr(engine.run(0.05)) - 14.7 * need / block[size_t(at)]) < 0.35);
    QVERIFY(std::abs(engine.mean(2) - 14.7 * need / block[size_t(at)]) < 0.05);
}

void VirtualEngineTest::transportDelay()
{
    HeldEngine engine(2500, -8, 18);
    const double first = engine.mean(1);
    // Into a leaner cell: the sensor still reads the first cell for 0.1 s.
    engine.hold(4500, 12, 95);
    const double early = HeldEngine::afr(engine.run(0.05));
    QVERIFY(std::abs(early - first) < 0.35);
    engine.run(0.1);
    const double later = engine.mean(1);
    QCOMPARE(HeldEngine::cell(engine.ecu.screenText(engine.now)), std::pair(9, 12));
    QVERIFY(std::abs(later - engine.expectedAfr(engine.ecu.screenText(engine.now))) < 0.05);
    QVERIFY(std::abs(later - first) > 0.5);
}

void VirtualEngineTest::fuelCutOnAClosedThrottle()
{
    HeldEngine engine(3000, -20, 0);
    const std::string cut = engine.run(0.5);
    QCOMPARE(HeldEngine::afr(cut), 20.0);
    QCOMPARE(HeldEngine::injector(cut), 0);
    // At idle the closed throttle does not cut.
    engine.hold(850, -18, 0);
    const std::string idle = engine.run(0.5);
    QVERIFY(HeldEngine::afr(idle) < 19);
    QVERIFY(HeldEngine::injector(idle) > 0);
}

void VirtualEngineTest::needFromAFile()
{
    QTemporaryDir dir;
    const auto file = [&dir](const char *name, const std::string &text) {
        const std::string path = dir.filePath(QLatin1String(name)).toStdString();
        std::FILE *f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        return path;
    };
    std::string table;
    for (int r = 0; r < 16; ++r) {
        for (int l = 0; l < 16; ++l)
            table += std::to_string(50 + r + l) + (l < 15 ? "," : "\n");
        if (r == 7)
            table += "\n"; // a blank line is allowed
    }
    sim::VirtualEngine engine;
    std::string error;
    QVERIFY(engine.loadNeed(file("need.csv", table), error));
    QCOMPARE(engine.need(3, 5), 50.0 + 2 + 4);
    const struct
    {
        const char *text, *error;
    } bad[] = {{"1 2 3\n", "line 1: not 16 positive values"},
               {"", "0 lines instead of 16"},
               {"x\n", "line 1: not 16 positive values"}};
    for (const auto &b : bad) {
        QVERIFY(!engine.loadNeed(file("bad.csv", b.text), error));
        QVERIFY2(error.find(b.error) != std::string::npos, error.c_str());
    }
    QCOMPARE(engine.need(3, 5), 56.0); // unchanged by a bad file
    QVERIFY(!engine.loadNeed(dir.filePath("missing").toStdString(), error));
}

QTEST_GUILESS_MAIN(VirtualEngineTest)
#include "tst_virtualengine.moc"
