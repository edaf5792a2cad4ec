#include "app/MainWindow.h"
#include "app/Terminal.h"
#include "common/Clock.h"
#include "common/QtOperator.h"
#include "link/QtSerialLine.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvanta Vyn"));
    QApplication::setOrganizationName(QStringLiteral("Quorvanta"));
    QtSerialLine line;
    QtOperator op;
    SystemClock clock;
    Terminal terminal(line, op, clock);
    MainWindow window(terminal);
    op.setParentWidget(&window);
    terminal.start();
    window.show();
    return QApplication::exec();
}
