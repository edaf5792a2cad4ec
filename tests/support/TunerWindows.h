#pragma once

#include "app/MainControls.h"
#include "app/ui/MainWindow.h"
#include "common/ui/PanelBinder.h"
#include "support/Screens.h"
#include "support/TerminalFixture.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

#include <functional>

// The windows a tuner sees, each shown in turn as on a real screen and handed to a check. The
// main window must be shown (placeAndShow) and its terminal started before.

// The main window's layouts, named: disconnected, connected on the main screen, on a page with
// REF points, with the touch keys, and the table view (left showing at the end).
inline void showEachMainLayout(TerminalFixture &f, MainWindow &window,
                               const std::function<void(const QString &)> &check)
{
    const auto settled = [&](const char *layout) {
        window.binder().flush();
        QTest::qWait(150); // laid out and shown
        check(QLatin1String(layout));
        return !QTest::currentTestFailed();
    };
    if (!settled("disconnected"))
        return;
    f.session().connectLink();
    f.terminal.live().setWindowActive(true);
    // The ECU streams its page (a silent line would be disconnected while a check waits).
    char page = 'M';
    QTimer stream;
    stream.callOnTimeout([&] { f.line.feed(movingScreen(3, page)); });
    stream.start(100);
    f.line.feed(movingScreen(3, page));
    if (!settled("connected, main screen"))
        return;
    page = 'T';
    f.line.feed(movingScreen(3, page));
    if (!settled("a page with REF points"))
        return;
    f.panel().setVisible("AFRgauge", true);
    if (!settled("touch keys shown"))
        return;
    f.panel().setVisible("AFRgauge", false);
    stream.stop();
    QTimer::singleShot(0, [&] {
        QByteArray block;
        for (int k = 0; k < 256; ++k)
            block += " " + QByteArray::number(1000 + k).right(4);
        f.line.feed(dataScreen('z', {}, block));
    });
    f.terminal.table().open();
    settled("table view");
}

// Every other window a tuner opens from the main window, named, one at a time: each is closed
// after its check and the main window is back before the next opens. Starts disconnected; the
// maps window comes last, over a connection.
inline void openEachOtherWindow(TerminalFixture &f, MainWindow &window,
                                const std::function<void(QWidget *, const QString &)> &check)
{
    const auto shown = [&](QWidget *other, const char *name) {
        QVERIFY2(other, name);
        QVERIFY(QTest::qWaitForWindowExposed(other));
        QTest::qWait(150);
        check(other, QLatin1String(name));
        other->close();
        QTRY_VERIFY(window.isVisible());
    };
    const std::pair<std::function<QWidget *()>, const char *> windows[] = {
        {[&] {
             window.openLogger();
             return window.logWindow();
         },
         "logger"},
        {[&] {
             QTest::qWait(50);
             window.openGauges();
             return window.logWindow();
         },
         "gauges"},
        {[&] {
             window.action("Chart3d")->trigger();
             return window.chartWindow();
         },
         "chart window"},
        {[&] {
             window.action("ScreenShots")->trigger();
             return window.programmerWindow();
         },
         "screen capture window"},
        {[&] {
             window.findChild<QPushButton *>(MainControls::firmwareButton)->click();
             return window.programmerWindow();
         },
         "firmware window"},
        {[&] {
             window.action(MainControls::workshopEntry)->trigger();
             return window.workshop();
         },
         "map workshop"},
        {[&] {
             window.action(MainControls::logViewerEntry)->trigger();
             return window.logViewer();
         },
         "log viewer"},
        {[&] {
             window.action("properties")->trigger();
             return window.findChild<QDialog *>("frmProperties");
         },
         "port dialog"},
        {[&] {
             f.session().connectLink();
             f.line.feed(movingScreen(1, 'M'));
             window.findChild<QPushButton *>(MainControls::mapsButton)->click();
             return window.programmerWindow();
         },
         "maps window"},
    };
    for (const auto &[open, name] : windows) {
        shown(open(), name);
        if (QTest::currentTestFailed())
            return;
    }
}
