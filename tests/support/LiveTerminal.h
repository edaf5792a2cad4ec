#pragma once

#include "app/Terminal.h"
#include "app/ui/MainWindow.h"
#include "common/Clock.h"
#include "common/ScriptedOperator.h"
#include "common/SoundPlayer.h"
#include "link/QtSerialLine.h"
#include "SimProcess.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>

// The terminal and its main window on the real serial port, with the virtual ECU on the
// other end: settings and files in a temporary folder, bytes the ECU received in `record`.
struct LiveTerminal
{
    QTemporaryDir dir;
    QString record = dir.filePath(QStringLiteral("received.txt"));
    SimProcess sim;
    QtSerialLine line;
    ScriptedOperator op;
    SystemClock clock;
    RecordingSoundPlayer sound;
    Terminal terminal{line, op, clock};
    MainWindow window{terminal, sound};

    // Starts the virtual ECU (with `arguments` and the record file) and shows the window,
    // active; false when either did not come.
    bool start(const QStringList &arguments)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        if (!sim.start(arguments + QStringList{"--record", record}))
            return false;
        qputenv("QUORVANTA_COM1", sim.device().toLocal8Bit());
        terminal.start();
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    QList<int> received() const { return SimProcess::recordedBytes(record); }
};
