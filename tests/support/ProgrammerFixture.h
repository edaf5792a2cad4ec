#pragma once

#include "common/ui/PanelBinder.h"
#include "common/Wait.h"
#include "LiveTerminal.h"
#include "transfer/ProgrammerControls.h"
#include "transfer/ui/ProgrammerWindow.h"

#include <QPushButton>

#include <functional>
#include <QtTest>

// The terminal on the virtual ECU with the engine stopped, its backups in the test's folder,
// and the programmer window opened from the main window's menu: clicks on its buttons, its
// panel, and the bytes the ECU received.
// `more` goes to the virtual ECU's command line too; `beforeConnect` runs just before the
// terminal connects.
struct Programmer : LiveTerminal
{
    explicit Programmer(const QStringList &faults = {}, const QStringList &more = {},
                        const std::function<void()> &beforeConnect = {})
    {
        QStringList arguments{"--baud", "500000", "--memory", dir.filePath("ecu.bin")};
        for (const QString &fault : faults)
            arguments << "--fault" << fault;
        // Backups go to the per-user data folder: the test's own.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
        QVERIFY(start(arguments + more));
        sim.command(QStringLiteral("rpm 0")); // maps are read and burned with the engine off
        if (beforeConnect)
            beforeConnect();
        terminal.session().connectLink();
        QVERIFY(waitUntil(
                    [this] {
                        return terminal.session().receiver().screenReady() &&
                               terminal.live().values().rpm == 0;
                    },
                    400000)
                    .met);
    }
    ProgrammerWindow *open(const char *entry)
    {
        window.binder().flush(); // the menu shows the entry enabled from the next frame on
        window.action(QLatin1String(entry))->trigger();
        auto *programmer = qobject_cast<ProgrammerWindow *>(window.programmerWindow());
        if (programmer)
            (void)QTest::qWaitForWindowExposed(programmer);
        return programmer;
    }
    ProgrammerWindow *programmer()
    {
        return qobject_cast<ProgrammerWindow *>(window.programmerWindow());
    }
    ControlPanel &panel() { return programmer()->model().panel(); }
    void click(const char *button)
    {
        auto *b = programmer()->findChild<QPushButton *>(QLatin1String(button));
        QVERIFY2(b && b->isVisible(), button);
        programmer()->findChild<PanelBinder *>()->flush();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QString status() { return panel().text(ProgrammerControls::statusLine); }
    bool statusRed() { return panel().fore(ProgrammerControls::statusLine) == Colors::red; }
    // The bytes received after the last `code`.
    QList<int> after(int code)
    {
        const QList<int> all = received();
        return all.mid(all.lastIndexOf(code) + 1);
    }
};

// The data bytes the ECU received for each written block: the 256 bytes after 241..248.
inline QList<QByteArray> burnedBlocks(const QList<int> &bytes)
{
    QList<QByteArray> blocks;
    for (int n = 1; n <= 8; ++n) {
        const qsizetype at = bytes.indexOf(240 + n);
        QByteArray block;
        for (qsizetype i = at + 1; at >= 0 && i < bytes.size() && block.size() < 256; ++i)
            block += char(bytes.at(i));
        blocks << block;
    }
    return blocks;
}
