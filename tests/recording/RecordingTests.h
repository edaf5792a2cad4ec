#pragma once

#include <QObject>

#include <memory>

// The test classes that tst_recording and tst_logviewer run after their first one.
std::unique_ptr<QObject> recordingTimesTest(); // times, pauses, clock time, the data log's CSV
std::unique_ptr<QObject> recordingExitTest();  // the end of the program and a stalled disk
std::unique_ptr<QObject> viewerToolsTest();    // damaged files, cursors, read-out, overlay
