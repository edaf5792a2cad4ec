// Faults of the logger, gauges and application windows, found in review and driven as a user
// does on a real display (Xvfb): the logger opening as designed whatever the last one was left
// as, its access keys and line colours, the gauges' Pause Chart, the farewell and About splashes.
#include "app/MainControls.h"
#include "app/ui/MainWindow.h"
#include "app/ui/StartSound.h"
#include "common/ui/PanelBinder.h"
#include "common/Wait.h"
#include "live/ui/StripChart.h"
#include "logging/GaugesControls.h"
#include "logging/LoggerControls.h"
#include "logging/LoggerModel.h"
#include "support/LiveTerminal.h"
#include "support/TerminalFixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

struct Live : LiveTerminal
{
    Live()
    {
        QVERIFY(start({"--baud", "500000"}));
        terminal.session().connectLink();
        QVERIFY(
            waitUntil([this] { return terminal.session().receiver().screenReady(); }, 200000).met);
        window.binder().flush();
    }
    QWidget *logWindow() { return window.logWindow(); }
    template <typename W = QPushButton> W *control(const char *name)
    {
        logWindow()->findChild<PanelBinder *>()->flush();
        return logWindow()->findChild<W *>(QLatin1String(name));
    }
    void click(const char *name)
    {
        auto *button = control<QAbstractButton>(name);
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QWidget *openLogger()
    {
        window.action(MainControls::loggerEntry)->trigger();
        QWidget *form4 = logWindow();
        form4->activateWindow();
        return QTest::qWaitForWindowActive(form4) ? form4 : nullptr;
    }
};

// A start sound that takes its time, as a real one does; `during` runs while it plays.
struct SlowSound : SoundPlayer
{
    std::function<void()> during;
    QStringList played;
    void playToEnd(const QString &path) override
    {
        played << path;
        if (during)
            QTimer::singleShot(50, during);
        QTest::qWait(300);
    }
};

} // namespace

class WindowFaultsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void theLoggerOpensAsDesigned();
    void loggerAccessKeysAndLineColours();
    void pauseChartHoldsTheGaugesChart();
    void clickDuringTheFarewellSound();
    void oneAboutAtATime();
};

void WindowFaultsTest::theLoggerOpensAsDesigned()
{
    Live w;
    QVERIFY(w.openLogger());
    LoggerModel &logger = w.terminal.logger();
    // Leave it in text view, mirrored, as bars, with thin lines, in the middle of a recording.
    w.click(LoggerControls::viewButton);
    w.click(LoggerControls::orientationButton);
    w.click(LoggerControls::displayModeButton);
    w.click(LoggerControls::thinLinesBox);
    w.click(LoggerControls::startStopButton);
    QTRY_VERIFY(logger.chart().sampleCount() >= 3);
    QVERIFY(!w.control(LoggerControls::statisticsButton)->isEnabled());
    w.logWindow()->close(); // the close box, not Exit: nothing goes to the shared log
    QTRY_VERIFY(w.window.isVisible());

    QVERIFY(w.openLogger());
    QVERIFY(logger.chartView());
    QCOMPARE(w.control(LoggerControls::viewButton)->text(), QStringLiteral("&View Text"));
    QVERIFY(w.control<StripChart>(LoggerControls::chart)->isVisible());
    QCOMPARE(w.control(LoggerControls::orientationButton)->text(), QStringLiteral("Orientation"));
    QCOMPARE(w.control(LoggerControls::displayModeButton)->text(), QStringLiteral("Display Mode"));
    QCOMPARE(logger.chart().sampleCount(), 0);
    QVERIFY(logger.chart().markers().isEmpty());
    QCOMPARE(logger.chart().orientation(), StripChartModel::Orientation::LeftToRight);
    QCOMPARE(logger.chart().displayMode(), StripChartModel::DisplayMode::Lines);
    QVERIFY(!w.control<QCheckBox>(LoggerControls::thinLinesBox)->isChecked());
    QCOMPARE(logger.chart().lineWidth(1), StripChartModel().lineWidth(1));
    QVERIFY(w.control(LoggerControls::statisticsButton)->isEnabled());
    QVERIFY(w.control(LoggerControls::noteButton)->isEnabled());
    QVERIFY(!logger.recording());

    // A new recording numbers its records from 1 and the chart's samples from the start too.
    w.click(LoggerControls::startStopButton);
    QTRY_VERIFY(logger.recordCount() >= 2);
    w.click(LoggerControls::startStopButton);
    QCOMPARE(logger.chart().sampleCount(), logger.recordCount());
}

void WindowFaultsTest::loggerAccessKeysAndLineColours()
{
    Live w;
    QWidget *form4 = w.openLogger();
    QVERIFY(form4);
    LoggerModel &logger = w.terminal.logger();
    logger.setTextFromEditor(QStringLiteral("a log"));
    // Alt+E exports (a dialog is asked for), Alt+C clears again. (An access key clicks its
    // button as an animated click, a moment later.)
    QTest::keyClick(form4->windowHandle(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(w.op.asked().contains(QStringLiteral("save: Export CSV")));
    QTest::keyClick(form4->windowHandle(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(logger.text().isEmpty());

    // Each channel's box shows the colour of its line.
    const char *boxes[] = {"CheckRPM", "CheckLOAD", "CheckTPS",  "CheckIGN", "CheckMSout",
                           "CheckWAT", "CheckAIR",  "CheckBATT", "CheckAFR"};
    for (int c = 0; c < 9; ++c) {
        const QImage swatch = w.control<QCheckBox>(boxes[c])->icon().pixmap(12, 12).toImage();
        QCOMPARE(swatch.pixelColor(6, 6), StripChart::channelColour(c));
    }
}

void WindowFaultsTest::pauseChartHoldsTheGaugesChart()
{
    Live w;
    w.window.action(MainControls::gaugesEntry)->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(w.logWindow()));
    const auto samples = [&] {
        return w.control<StripChart>(GaugesControls::chart)->model().sampleCount();
    };
    QTRY_VERIFY(samples() >= 2);
    w.click(GaugesControls::pauseChartButton);
    const int held = samples();
    QTest::qWait(600); // three ticks
    QCOMPARE(samples(), held);
    w.click(GaugesControls::pauseChartButton);
    QTRY_VERIFY(samples() > held);
}

void WindowFaultsTest::clickDuringTheFarewellSound()
{
    // The farewell's Exit clicked while the closing sound plays: the window goes, and the exit
    // does not touch it again.
    TerminalFixture f;
    SlowSound sound;
    MainWindow window(f.terminal, sound);
    window.show();
    sound.during = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == u"frmSplash" && top->isVisible())
                if (auto *quit = top->findChild<QPushButton *>("Quit"))
                    quit->click();
    };
    window.close();
    QCOMPARE(sound.played, QStringList{startSoundPath()});
    const auto farewellShown = [] {
        const QWidgetList tops = QApplication::topLevelWidgets();
        return std::any_of(tops.cbegin(), tops.cend(), [](QWidget *top) {
            return top->objectName() == u"frmSplash" && top->isVisible();
        });
    };
    QTRY_VERIFY(!farewellShown());
}

void WindowFaultsTest::oneAboutAtATime()
{
    Live w;
    w.window.action(MainControls::aboutEntry)->trigger();
    w.window.action(MainControls::aboutEntry)->trigger();
    QCOMPARE(w.window.findChildren<QWidget *>("frmSplash").size(), 1);
    QCOMPARE(w.sound.played, QStringList{startSoundPath()}); // as the start-up splash plays it
    w.window.findChild<QWidget *>("frmSplash")->close();
    QTRY_COMPARE(w.window.findChildren<QWidget *>("frmSplash").size(), 0);
    w.window.action(MainControls::aboutEntry)->trigger();
    QCOMPARE(w.window.findChildren<QWidget *>("frmSplash").size(), 1);
}

QTEST_MAIN(WindowFaultsTest)
#include "tst_windowfaults.moc"
