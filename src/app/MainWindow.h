#pragma once

#include <QMainWindow>

// The terminal's main window (form1): the programmer display, the live data and the menus.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
