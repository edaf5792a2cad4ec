// The control panel: a window's declared controls, and a name it did not declare caught.

#include "app/MainControls.h"
#include "common/ControlPanel.h"
#include "logging/GaugesControls.h"
#include "logging/LoggerControls.h"
#include "transfer/ProgrammerControls.h"

#include <QtTest>

namespace {

// The names the miss handler reported, in order; they are kept at namespace level because the
// handler is a plain function.
QStringList misses;

void recordMiss(const QString &control)
{
    misses << control;
}

} // namespace

class ControlPanelTest : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts with no misses and with recordMiss as the handler; cleanup puts back the
    // handler that was there before.
    void init()
    {
        misses.clear();
        m_previous = ControlPanel::setMissHandler(recordMiss);
    }
    void cleanup() { ControlPanel::setMissHandler(m_previous); }

    void declaredControlsStartVisibleAndEnabled();
    void undeclaredNameIsAMiss();
    void everyWindowDeclaresItsArrays();

private:
    ControlPanel::MissHandler m_previous = nullptr;
};

void ControlPanelTest::declaredControlsStartVisibleAndEnabled()
{
    // Built from the programmer window's declared names only.
    ControlPanel panel(ProgrammerControls::names());
    QVERIFY(panel.isVisible(ProgrammerControls::burnButton));
    QVERIFY(panel.isEnabled(ProgrammerControls::burnButton));
    QVERIFY(panel.setEnabled(ProgrammerControls::burnButton, false));
    QVERIFY(!panel.isEnabled(ProgrammerControls::burnButton));
    QVERIFY(panel.setText(ProgrammerControls::statusLine, QStringLiteral("ready")));
    QCOMPARE(panel.text(ProgrammerControls::statusLine), QStringLiteral("ready"));
    QCOMPARE(misses, QStringList());
}

void ControlPanelTest::undeclaredNameIsAMiss()
{
    // A name of another window's header is as unknown here as a misspelt one.
    ControlPanel panel(ProgrammerControls::names());
    QList<QString> reported;
    connect(&panel, &ControlPanel::changed, this,
            [&reported](ControlPanel::Control *control) { reported << control->name; });

    // Each of the four calls below that names an undeclared control adds one miss: the visibility
    // query, the enabled query, and both the setText and the text of displayLine1.
    QVERIFY(!panel.isVisible(LoggerControls::startStopButton));
    QVERIFY(!panel.isEnabled(QStringLiteral("READecu_EEPROMx")));
    panel.setText(MainControls::displayLine1, QStringLiteral("written nowhere"));
    QCOMPARE(panel.text(MainControls::displayLine1), QString());
    const QStringList expected{LoggerControls::startStopButton, QStringLiteral("READecu_EEPROMx"),
                               MainControls::displayLine1, MainControls::displayLine1};
    QCOMPARE(misses, expected);
    // A miss emits no changed signal.
    QCOMPARE(reported, QList<QString>());
    // Setting text on an undeclared name does not add that name to the panel.
    for (const ControlPanel::Control &control : panel.all())
        QVERIFY2(control.name != QLatin1String(MainControls::displayLine1), "created on use");
}

void ControlPanelTest::everyWindowDeclaresItsArrays()
{
    // Indexed names up to the largest index each window uses must all be declared, so none of
    // these calls may miss.
    ControlPanel main(MainControls::names());
    main.setText(MainControls::refValue(16), QStringLiteral("1.000"));
    main.setText(MainControls::tableHeading(17), QStringLiteral("Table1"));
    main.setText(MainControls::tableCell(16, 17), QStringLiteral("8000"));
    main.setBack(MainControls::dials[9], Colors::darkGrey);
    ControlPanel logger(LoggerControls::names());
    logger.setChecked(LoggerControls::channelBoxes[8], true);
    ControlPanel gauges(GaugesControls::names());
    gauges.setBack(GaugesControls::dials[7], Colors::darkGrey);
    QCOMPARE(misses, QStringList());
}

QTEST_GUILESS_MAIN(ControlPanelTest)
#include "tst_controlpanel.moc"
