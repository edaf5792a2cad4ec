#pragma once

// The log viewer's tests share these: a recording with a spike, a status and the running
// cell, a file written for it, and the terminal with its main window and the viewer opened
// from it by Ctrl+L.
#include "recording/RecordingFormat.h"
#include "recording/ui/LogViewer.h"
#include "support/LiveTerminal.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// A recording of `n` records 3.4 ms apart: RPM on a slow wave with a spike at record 5000,
// the status "WOT" from record 8000, the engine in cell (site of the RPM, 4), made by an ECU
// of type A with MAP sensor 1 and RPM range 4. From record `gapAt` on, ten seconds later.
inline QByteArray recording(int n, int gapAt = -1)
{
    QByteArray bytes = RecordingFormat::headerRow().toUtf8() + "\r\n";
    for (int i = 0; i < n; ++i) {
        const int rpm = i == 5000 ? 9900 : int(3000 + 2000 * std::sin(i / 2000.0));
        const double ms = i * 3.4 + (gapAt >= 0 && i >= gapAt ? 10000 : 0);
        bytes += QByteArray::number(ms, 'f', 1) + ',' + QByteArray::number(rpm) +
                 ",8,psi,12,20,3.45,95,30,13.8,14.7,,\"" + (i >= 8000 ? "WOT" : "") + "\",\"\"," +
                 QByteArray::number(rpm / 1000 + 1) + ",4,\"A\",5,\r\n";
    }
    return bytes;
}

inline QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

struct Viewer : LiveTerminal
{
    LogViewer *viewer = nullptr;

    Viewer() { QVERIFY(start({"--baud", "500000"})); }
    // Ctrl+L on the main window, then Open... with the operator choosing `path`.
    bool open(const QString &path)
    {
        QTest::keyClick(window.windowHandle(), Qt::Key_L, Qt::ControlModifier);
        viewer = qobject_cast<LogViewer *>(window.satellites().logViewer());
        if (!viewer || !QTest::qWaitForWindowExposed(viewer))
            return false;
        QSignalSpy opened(viewer, &LogViewer::fileOpened);
        op.fileAnswers.enqueue(path);
        click("ViewerOpen");
        return opened.wait(20000);
    }
    void click(const char *name)
    {
        auto *button = viewer->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTableWidget *statistics() { return viewer->findChild<QTableWidget *>("ViewerStatistics"); }
};
