#include "app/MainWindow.h"

#include <QtTest>

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void carriesItsNameAndCaption()
    {
        MainWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("form1"));
        QCOMPARE(window.windowTitle(), QStringLiteral(" Quorvanta Vyn"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
