/*
 * Sets the application's names, builds the terminal application with a Qt sound player, starts it
 * and runs the event loop.
 */
#include "app/ui/TerminalApp.h"
#include "common/ui/QtSoundPlayer.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvanta Vyn"));
    QApplication::setApplicationDisplayName(QStringLiteral(" Quorvanta Vyn"));
    QApplication::setOrganizationName(QStringLiteral("Quorvanta"));
    QtSoundPlayer sound;
    TerminalApp terminal(sound);
    terminal.startUp();
    return QApplication::exec();
}
