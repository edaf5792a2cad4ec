// The logger and gauges windows on the real main window over the virtual ECU: keys through the
// window, the buttons, printing to a PDF file, the ECU's own log.
#include "app/ui/MainWindow.h"
#include "common/ui/PanelBinder.h"
#include "common/Wait.h"
#include "link/QtSerialLine.h"
#include "logging/LogFormat.h"
#include "logging/LoggerControls.h"
#include "support/LiveTerminal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct LiveLogging : LiveTerminal
{
    LiveLogging()
    {
        // Configuration bit 4: the ECU keeps a log of its own.
        QVERIFY(start({"--baud", "500000", "--config-byte", "81"}));
        terminal.session().connectLink();
        QVERIFY(
            waitUntil([this] { return terminal.session().receiver().screenReady(); }, 200000).met);
        window.binder().flush();
    }
    QWidget *logWindow() { return window.logWindow(); }
    void click(const char *button)
    {
        auto *b = logWindow()->findChild<QPushButton *>(QLatin1String(button));
        QVERIFY2(b, button);
        logWindow()->findChild<PanelBinder *>()->flush();
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

} // namespace

class LoggingWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void loggerRecordsPrintsAndExits();
    void ecuLogAndGauges();
};

void LoggingWindowsTest::loggerRecordsPrintsAndExits()
{
    LiveLogging w;
    w.window.action("logger")->trigger();
    QWidget *form4 = w.logWindow();
    QVERIFY(form4);
    QVERIFY(QTest::qWaitForWindowExposed(form4));
    QVERIFY(!w.window.isVisible());
    QCOMPARE(form4->windowTitle(), QStringLiteral("Quorvanta LOGGER"));
    // The column titles show their start, above the log's first columns.
    auto *titles = form4->findChild<QLineEdit *>(LoggerControls::columnTitles);
    QVERIFY(!titles->text().isEmpty());
    QCOMPARE(titles->cursorPosition(), 0);

    // Shift starts and stops a recording; each tick appends one line to the box.
    QTest::keyClick(form4->windowHandle(), Qt::Key_Shift);
    QVERIFY(w.terminal.logger().recording());
    QTRY_VERIFY(w.terminal.logger().recordCount() >= 4);
    QTest::keyClick(form4->windowHandle(), Qt::Key_Shift);
    QVERIFY(!w.terminal.logger().recording());
    auto *box = form4->findChild<QPlainTextEdit *>("LogText");
    QCOMPARE(box->toPlainText().replace('\n', "\r\n"), w.terminal.logger().text());
    QVERIFY(box->toPlainText().contains("# 4\t"));

    // Print to a PDF file: the listing holds the log's lines.
    const QString pdf = w.dir.filePath("log.pdf");
    w.op.printAnswers << true;
    w.op.preparePrinter = [pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    w.click("print");
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Quorvanta DATA Logger"), qPrintable(printed.left(200)));
    QVERIFY(printed.contains(QRegularExpression(QStringLiteral("#\\s?1\\s"))));

    // Exit: the text goes to the shared log, the main window comes back.
    const QString recorded = w.terminal.logger().text();
    w.click("Quit");
    QTRY_VERIFY(w.window.isVisible());
    QCOMPARE(w.terminal.sharedLog().text(), recorded);
}

void LoggingWindowsTest::ecuLogAndGauges()
{
    LiveLogging w;
    w.window.action("LoadLOG")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!w.terminal.session().receiver().ecuLog().isEmpty(), 5000);
    w.window.binder().flush();
    QTRY_VERIFY(w.window.action("ViewLog")->isEnabled());
    w.window.action("ViewLog")->trigger();
    QVERIFY(w.logWindow());
    const QString text = w.terminal.logger().text();
    QVERIFY(text.contains("Quorvanta E.C.U. DataLog"));
    QVERIFY(text.contains("# 1\t"));
    QVERIFY(text.contains("# 3\t"));
    QVERIFY(w.terminal.logger().logLocked());
    QVERIFY(w.terminal.logger().chart().sampleCount() >= 3);
    w.click("Quit");
    QTRY_VERIFY(w.window.isVisible());

    // The gauges window plays the log back.
    w.window.action("Gauges")->trigger();
    QWidget *form3 = w.logWindow();
    QVERIFY(form3);
    QCOMPARE(form3->objectName(), QStringLiteral("Form3"));
    QVERIFY(QTest::qWaitForWindowExposed(form3));
    w.click("PLAY");
    auto *note = form3->findChild<QLabel *>("Note");
    QTRY_COMPARE(note->text(), QStringLiteral("3"));
    form3->close();
    QTRY_VERIFY(w.window.isVisible());
}

QTEST_MAIN(LoggingWindowsTest)
#include "tst_loggingwindows.moc"
