#pragma once

#include <QObject>
#include <QtTest>

#include <memory>
#include <vector>

// The test classes that tst_recording and tst_logviewer run after their first one.
std::unique_ptr<QObject> recordingViewsTest();  // summaries, traces, engine cells, player
std::unique_ptr<QObject> recordingWriterTest(); // the writer's failures, slow disks, names
std::unique_ptr<QObject> recordingTimesTest();  // times, pauses, clock time, the data log's CSV
std::unique_ptr<QObject> recordingExitTest();   // the end of the program and a stalled disk
std::unique_ptr<QObject> viewerToolsTest();     // damaged files, cursors, read-out, overlay

// Runs each test object in turn. Functions named on the command line run in the objects that
// have them (an object with none of them is skipped); the options go to all.
inline int runTests(const std::vector<QObject *> &tests, int argc, char *argv[])
{
    int failed = 0;
    for (QObject *test : tests) {
        bool named = false, here = false;
        static const QByteArrayList valued = {
            "-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay", "-seed", "-platform"};
        for (int i = 1; i < argc; ++i) {
            const QByteArray argument(argv[i]);
            if (argument.startsWith('-') || valued.contains(QByteArray(argv[i - 1])))
                continue;
            named = true;
            const QByteArray function = argument.split(':').first();
            here |= test->metaObject()->indexOfMethod(function + "()") >= 0;
        }
        if (!named || here)
            failed += QTest::qExec(test, argc, argv);
    }
    return failed;
}
