#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvanta Vyn"));
    QApplication::setOrganizationName(QStringLiteral("Quorvanta"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
