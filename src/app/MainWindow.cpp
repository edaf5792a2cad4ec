/*
 * Sets the main window's object name, title, menu bar and starting size.
 */
#include "MainWindow.h"

#include <QMenuBar>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("form1"));
    setWindowTitle(QStringLiteral(" Quorvanta Vyn"));
    menuBar();
    resize(1024, 700);
}
