#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/QtOperator.h"
#include "common/QtSoundPlayer.h"
#include "link/QtSerialLine.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvanta Vyn"));
    QApplication::setApplicationDisplayName(QStringLiteral(" Quorvanta Vyn"));
    QApplication::setOrganizationName(QStringLiteral("Quorvanta"));

    // The splash first; it loads the main window, plays the start sound, then gives way.
    QPointer<SplashWindow> splash = new SplashWindow(false);
    splash->showCentred();

    QtSerialLine line;
    QtOperator op;
    SystemClock clock;
    QtSoundPlayer sound;
    Terminal terminal(line, op, clock);
    MainWindow window(terminal, sound);
    op.setParentWidget(&window);
    terminal.start();

    sound.playToEnd(MainWindow::startSoundPath());
    if (splash)
        splash->close();
    window.placeAndShow();
    return QApplication::exec();
}
