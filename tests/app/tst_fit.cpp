// The main window on the screen it has (an X server of a laptop's size): the window and every
// control it shows lie inside the screen's available area, in every layout.
#include "app/ui/MainWindow.h"
#include "common/ui/PanelBinder.h"
#include "common/UserSettings.h"
#include "support/TunerWindows.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The named controls shown that reach past the area.
QStringList outside(QWidget &window, const QRect &area)
{
    QStringList out;
    // The window's frame counts first, title bar included.
    if (!area.contains(window.frameGeometry()))
        out << QStringLiteral("the window %1").arg(QDebug::toString(window.frameGeometry()));
    for (QWidget *child : window.findChildren<QWidget *>()) {
        // Skipped: unnamed widgets, hidden widgets, widgets that are windows of their own, widgets
        // of zero size, and Qt's internal "qt_" widgets.
        if (child->objectName().isEmpty() || !child->isVisible() || child->isWindow() ||
            child->width() <= 0 || child->height() <= 0 || child->objectName().startsWith("qt_"))
            continue;
        // Mapped to screen coordinates, because the available area is given in them.
        const QRect global(child->mapToGlobal(QPoint(0, 0)), child->size());
        if (!area.contains(global))
            out << child->objectName() + u' ' + QDebug::toString(global);
    }
    return out;
}

} // namespace

class FitTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyLayoutFitsTheScreen();
    void aRememberedPlaceThatDoesNotFitIsNotRestored();
    void everyOtherWindowFitsToo();

private:
    QTemporaryDir m_dir;
};

void FitTest::initTestCase()
{
    // Without a real screen, the available geometry would prove nothing.
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X server: the offscreen platform has no real screen geometry");
    // Points native-format user settings at the temporary directory for every test in this class.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void FitTest::everyLayoutFitsTheScreen()
{
    // Clearing first means no window place remembered from another test is restored.
    openUserSettings()->clear();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.placeAndShow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    showEachMainLayout(f, window, [&](const QString &layout) {
        const QStringList out = outside(window, area);
        QVERIFY2(out.isEmpty(), qPrintable(QStringLiteral("%1 on %2x%3: %4")
                                               .arg(layout)
                                               .arg(area.width())
                                               .arg(area.height())
                                               .arg(out.join(", "))));
    });
    // Stops after a failed layout, so the cell check does not run on top of the failures already
    // reported.
    if (QTest::currentTestFailed())
        return;
    // The table's cells stay readable.
    const auto *cell = window.findChild<QLabel *>("RPM8_8");
    // pointSizeF() is -1 for a font sized in pixels, so either measure may hold: at least 8 pt, or
    // at least 11 px.
    QVERIFY(cell->font().pointSizeF() >= 8 || cell->font().pixelSize() >= 11);
}

void FitTest::aRememberedPlaceThatDoesNotFitIsNotRestored()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A remembered place 600 wider and 400 taller than the area can never fit.
    openUserSettings()->setValue("Windows/form1",
                                 QRect(0, 0, area.width() + 600, area.height() + 400));
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.placeAndShow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Gives the window manager time to settle the placement.
    QTest::qWait(150);
    QVERIFY(area.contains(window.frameGeometry()));

    // A place that fits is restored as the user left it.
    window.close();
    // Inset 10 at the top and left and 40 smaller overall: on a 1366x768 area at 0,0 this is 10,10
    // with a size of 1326x728.
    const QRect mine(area.x() + 10, area.y() + 10, area.width() - 40, area.height() - 40);
    openUserSettings()->setValue("Windows/form1", mine);
    TerminalFixture g;
    MainWindow again(g.terminal, g.sound);
    g.terminal.start();
    // Checked only when the window can shrink to that size; below its minimum size hint, it could
    // not take this geometry.
    if (mine.width() >= again.minimumSizeHint().width() &&
        mine.height() >= again.minimumSizeHint().height()) {
        again.placeAndShow();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Polls until the client geometry equals the stored one.
        QTRY_COMPARE(again.geometry(), mine);
    }
}

void FitTest::everyOtherWindowFitsToo()
{
    openUserSettings()->clear();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TerminalFixture f;
    MainWindow window(f.terminal, f.sound);
    f.terminal.start();
    window.placeAndShow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Called once for each other window, with a name for the message.
    openEachOtherWindow(f, window, [&](QWidget *other, const QString &name) {
        const QStringList out = outside(*other, area);
        QVERIFY2(out.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(name, out.join(", "))));
    });
}

// Creates a full application, because real windows are shown and measured.
QTEST_MAIN(FitTest)
#include "tst_fit.moc"
